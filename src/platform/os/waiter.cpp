// The blocking wait: poll() on the live descriptors and on a real-time timer armed to
// be cancelled when the clock is set, its timeout rounded up to whole milliseconds so
// a wait never ends before its deadline.
#include "platform/os/waiter.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/os/environment.h"
#include "platform/os/failure.h"

namespace platform {
namespace {

// Far beyond any visit: the timer exists only to be cancelled.
constexpr time_t never = 100'000'000'000;

}  // namespace

PollWaiter::PollWaiter(double longest_wait)
    : clock_set_(::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC)), longest_wait_(longest_wait) {
  arm_clock_watch();
}

void PollWaiter::arm_clock_watch() {
  if (!clock_set_) return;
  itimerspec spec{};
  spec.it_value.tv_sec = never;
  // Without the timer a set clock is noticed at the next deadline; the wait still works.
  if (::timerfd_settime(clock_set_.get(), TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) < 0) {
    clock_set_.reset();
  }
}

void PollWaiter::wait(std::span<const int> fds, double timeout_seconds) {
  if (longest_wait_ > 0) timeout_seconds = std::min(timeout_seconds, longest_wait_);
  std::vector<pollfd> polled;
  for (int fd : fds) {
    if (fd >= 0) polled.push_back(pollfd{fd, POLLIN, 0});
  }
  if (clock_set_) polled.push_back(pollfd{clock_set_.get(), POLLIN, 0});
  // Bounded before the conversion, which would overflow for a wild timeout; the
  // caller waits again after any wake.
  constexpr double longest_ms = std::numeric_limits<int>::max();
  const double ms = timeout_seconds > 0 ? std::min(std::ceil(timeout_seconds * 1000.0), longest_ms) : 0;
  // A signal (SIGHUP, SIGTERM) interrupts the wait; the caller looks at the flags.
  if (::poll(polled.data(), polled.size(), static_cast<int>(ms)) < 0 && errno != EINTR) {
    throw RuntimeFailure(failure_internal, std::string("wait: ") + std::strerror(errno));
  }
  if (clock_set_ && (polled.back().revents & POLLIN) != 0) {
    // The read reports the cancel and clears it; arming again watches for the next set.
    std::uint64_t expiries = 0;
    [[maybe_unused]] const ssize_t got = ::read(clock_set_.get(), &expiries, sizeof expiries);
    arm_clock_watch();
  }
  // Whatever came during the wait is looked at by the first output after it, however
  // soon after the last look: the caller's answer that ended it is read first, and a
  // sysop's key that came with it still acts at the next question.
  next_look_ = {};
}

bool PollWaiter::look_due() {
  // The steady clock is read without a system call.
  const auto now = std::chrono::steady_clock::now();
  if (now < next_look_) return false;
  next_look_ = now + look_interval;
  return true;
}

bool clock_kept_outside_kernel(const std::vector<std::string>& environment) {
  return environment_value(environment, "LD_PRELOAD").find("libfaketime") != std::string::npos;
}

}  // namespace platform
