// A timer that interrupts this thread's blocking lock call when the wait limit is
// reached, so a lock is waited for in the kernel rather than tried again and again.
// After the limit it rings again now and then, in case the first ring fell just
// before the call began and was lost.
#pragma once

#include <signal.h>

#include <chrono>
#include <ctime>

namespace platform {

class LockAlarm {
 public:
  explicit LockAlarm(std::chrono::nanoseconds limit);
  ~LockAlarm();
  LockAlarm(const LockAlarm&) = delete;
  LockAlarm& operator=(const LockAlarm&) = delete;

 private:
  timer_t timer_{};
  sigset_t old_mask_{};
};

}  // namespace platform
