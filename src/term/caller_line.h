// The caller's side of the terminal: the opened line, which the door host owns and
// hands over, with the retry of a failing operation and the carrier. A line failure
// is tried again up to nine times a visit; after that, or once the host gives the
// line up, nothing more goes to it.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/line/serial_line.h"

namespace term {

class CallerLine {
 public:
  // The opened line, or none once it is closed.
  void attach(platform::SerialLine* line) { line_ = line; }
  bool open() const { return line_ != nullptr; }
  // The failure report, the saving of the wallet and the log still happen after this.
  void give_up() { given_up_ = true; }
  // Open and not given up.
  bool usable() const { return line_ != nullptr && !given_up_; }

  // One write, with the channel's line end (CR) when asked; a retry sends only what
  // the failed attempt left.
  void send(std::string_view bytes, bool line_end);
  // The same for the parts of one write, sent as if joined.
  void send(std::span<const std::string_view> parts, bool line_end);
  int chars_waiting();
  int read_char();
  bool carrier();
  // The descriptor that poll() watches for the caller's input.
  int poll_fd() const { return line_->poll_fd(); }
  // The descriptor that wakes the wait when the modem lines change, or -1.
  int modem_watch_fd() const { return line_->modem_watch_fd(); }
  // How long a wait may go without a look at the carrier; 0 for as long as it likes.
  double carrier_look_interval() const { return line_->carrier_look_interval(); }
  // The caller's screen where the line reports it.
  std::optional<platform::ScreenSize> screen_size();

 private:
  template <class Op>
  auto retried(Op&& op) -> decltype(op());

  platform::SerialLine* line_ = nullptr;
  bool given_up_ = false;
  int comm_failures_ = 0;
};

}  // namespace term
