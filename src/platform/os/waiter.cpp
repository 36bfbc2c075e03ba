// The blocking wait: poll() on the live descriptors, its timeout rounded up to whole
// milliseconds so a wait never ends before its deadline.
#include "platform/os/waiter.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/os/failure.h"

namespace platform {

void PollWaiter::wait(std::span<const int> fds, double timeout_seconds) {
  std::vector<pollfd> polled;
  for (int fd : fds) {
    if (fd >= 0) polled.push_back(pollfd{fd, POLLIN, 0});
  }
  // Bounded before the conversion, which would overflow for a wild timeout; the
  // caller waits again after any wake.
  constexpr double longest_ms = std::numeric_limits<int>::max();
  const double ms = timeout_seconds > 0 ? std::min(std::ceil(timeout_seconds * 1000.0), longest_ms) : 0;
  // A signal (SIGHUP, SIGTERM) interrupts the wait; the caller looks at the flags.
  if (::poll(polled.data(), polled.size(), static_cast<int>(ms)) < 0 && errno != EINTR) {
    throw RuntimeFailure(failure_internal, std::string("wait: ") + std::strerror(errno));
  }
}

}  // namespace platform
