// The retry counts line failures over the whole visit, not per operation: the tenth
// is marked on the failure, so the report can say the retries ran out.
#include "term/caller_line.h"

#include <utility>

#include "platform/os/failure.h"

namespace term {
namespace {

constexpr int comm_retry_limit = 10;

}  // namespace

template <class Op>
auto CallerLine::retried(Op&& op) -> decltype(op()) {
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

void CallerLine::send(std::string_view bytes, bool line_end) {
  bool retry = false;
  retried([&] {
    if (std::exchange(retry, true)) {
      line_->finish_send();
    } else {
      line_->send(bytes, line_end);
    }
  });
}

void CallerLine::send(std::span<const std::string_view> parts, bool line_end) {
  bool retry = false;
  retried([&] {
    if (std::exchange(retry, true)) {
      line_->finish_send();
    } else {
      line_->send_parts(parts, line_end);
    }
  });
}

int CallerLine::chars_waiting() {
  return retried([&] { return line_->chars_waiting(); });
}

int CallerLine::read_char() {
  return retried([&] { return line_->read_char(); });
}

// Asking may read the line (a telnet report waiting in it), so it retries as a read does.
std::optional<platform::ScreenSize> CallerLine::screen_size() {
  if (!usable()) return std::nullopt;
  return retried([&] { return line_->screen_size(); });
}

bool CallerLine::carrier() {
  return retried([&] { return line_->carrier(); });
}

}  // namespace term
