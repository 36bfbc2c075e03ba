// The one blocking wait of the door: until one of the descriptors has input, the
// timeout runs out or the wall clock is set. A test waiter advances the test clock instead.
#pragma once

#include <span>

#include "platform/os/unique_fd.h"

namespace platform {

class Waiter {
 public:
  virtual ~Waiter() = default;
  virtual void wait(std::span<const int> fds, double timeout_seconds) = 0;
};

class PollWaiter : public Waiter {
 public:
  PollWaiter();
  // A wait also ends when the wall clock is set, so that deadlines read from it are
  // worked out again; the timeout itself runs on the steady clock.
  void wait(std::span<const int> fds, double timeout_seconds) override;

 private:
  void arm_clock_watch();

  UniqueFd clock_set_;  // a timer that never expires and is cancelled by a set clock
};

}  // namespace platform
