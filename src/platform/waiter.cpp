#include "platform/waiter.h"

#include <poll.h>

#include <cerrno>
#include <cmath>
#include <vector>

namespace platform {

void PollWaiter::wait(std::span<const int> fds, double timeout_seconds) {
  std::vector<pollfd> polled;
  for (int fd : fds) {
    if (fd >= 0) polled.push_back(pollfd{fd, POLLIN, 0});
  }
  int ms = timeout_seconds <= 0 ? 0 : static_cast<int>(std::ceil(timeout_seconds * 1000.0));
  // A signal (SIGHUP, SIGTERM) interrupts the wait; the caller looks at the flags.
  (void)::poll(polled.data(), polled.size(), ms);
}

}  // namespace platform
