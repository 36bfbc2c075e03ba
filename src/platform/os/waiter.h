// The one blocking wait of the door: until one of the descriptors has input or the
// timeout runs out. A test waiter advances the test clock instead.
#pragma once

#include <span>

namespace platform {

class Waiter {
 public:
  virtual ~Waiter() = default;
  virtual void wait(std::span<const int> fds, double timeout_seconds) = 0;
};

class PollWaiter : public Waiter {
 public:
  void wait(std::span<const int> fds, double timeout_seconds) override;
};

}  // namespace platform
