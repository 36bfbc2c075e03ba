// The one blocking wait of the door: until one of the descriptors has input, the
// timeout runs out or the wall clock is set. A test waiter advances the test clock instead.
#pragma once

#include <chrono>
#include <span>
#include <string>
#include <vector>

#include "platform/os/unique_fd.h"

namespace platform {

class Waiter {
 public:
  virtual ~Waiter() = default;
  virtual void wait(std::span<const int> fds, double timeout_seconds) = 0;
  // Whether a door busy with output should look at its inputs (the sysop's keys, the
  // carrier) before the next line. A real waiter says so at the first line after a
  // wait and then every few milliseconds, so that a line costs the caller's line its
  // one write and nothing more.
  virtual bool look_due() { return true; }
};

class PollWaiter : public Waiter {
 public:
  // `longest_wait` (seconds, 0 for none) caps every wait, for a clock that can be set
  // where the kernel never sees it.
  explicit PollWaiter(double longest_wait = 0);
  // A wait also ends when the wall clock is set, so that deadlines read from it are
  // worked out again; the timeout itself runs on the steady clock.
  void wait(std::span<const int> fds, double timeout_seconds) override;
  bool look_due() override;

  // Far below what a sysop notices of a key or a caller of a hang-up.
  static constexpr std::chrono::milliseconds look_interval{10};

 private:
  void arm_clock_watch();

  UniqueFd clock_set_;  // a timer that never expires and is cancelled by a set clock
  double longest_wait_;
  std::chrono::steady_clock::time_point next_look_{};
};

// libfaketime, preloaded, sets the clock the door reads without the kernel knowing, so
// no cancel-on-set timer hears it; a door under it looks at the clock every second.
bool clock_kept_outside_kernel(const std::vector<std::string>& environment);

}  // namespace platform
