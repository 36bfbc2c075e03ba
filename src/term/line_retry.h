// The serial-line retry of every operation on the caller's line: a line failure is
// tried again, up to nine times in a visit; the tenth is marked for the failure report.
#pragma once

#include "platform/failure.h"
#include "term/output.h"

namespace term {

inline constexpr int comm_retry_limit = 10;

template <class Op>
auto Output::on_line(Op&& op) -> decltype(op()) {
  for (;;) {
    try {
      return op();
    } catch (platform::RuntimeFailure& failure) {
      if (failure.code() != platform::failure_device_io) throw;
      if (++comm_failures_ < comm_retry_limit) continue;
      failure.comm_retries_exhausted = true;
      throw;
    }
  }
}

}  // namespace term
