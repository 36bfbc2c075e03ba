// The failure code a step throws, for tests of the door's run-time failures.
#pragma once

#include <functional>

#include "platform/os/failure.h"

namespace fakes {

// The code of the RuntimeFailure that `step` throws, or 0 when it does not fail.
inline int failure_code(const std::function<void()>& step) {
  try {
    step();
  } catch (const platform::RuntimeFailure& failure) {
    return failure.code();
  }
  return 0;
}

}  // namespace fakes
