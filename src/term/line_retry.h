// The serial-line retry shared by the terminal's routines: a line failure is tried
// again, up to nine times in a visit; the tenth is marked for the failure report.
#pragma once

#include "platform/failure.h"
#include "term/terminal.h"

namespace term {

inline constexpr int comm_retry_limit = 10;

template <class Op>
auto Terminal::on_line(Op&& op) -> decltype(op()) {
  for (;;) {
    try {
      return op();
    } catch (platform::RuntimeFailure& failure) {
      if (failure.code() != platform::failure_device_io) throw;
      if (++comm_failures < comm_retry_limit) continue;
      failure.comm_retries_exhausted = true;
      throw;
    }
  }
}

}  // namespace term
