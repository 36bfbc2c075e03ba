// A caller on a raw telnet connection (telnet:N, telnet:stdio): a descriptor line
// carries the bytes, the telnet filter takes the protocol out of the input and answers
// it, and output leaves with its 0xFF bytes doubled, still in one write per send.
#pragma once

#include <memory>
#include <string>

#include "platform/line/telnet_filter.h"
#include "platform/line/wrapped_line.h"

namespace platform {

class TelnetLine : public WrappedLine {
 public:
  // Sends the server's opening offer on `wire` at once; `ask_window_size` asks the
  // caller's client for its window size in it.
  explicit TelnetLine(std::unique_ptr<SerialLine> wire, bool ask_window_size = false);

  int chars_waiting() override;
  int read_char() override;
  void send(std::string_view bytes, bool line_end) override;
  void send_parts(std::span<const std::string_view> parts, bool line_end) override;
  // The client's window-size report, else what the wire knows.
  std::optional<ScreenSize> screen_size() override;

 private:
  void pump();

  TelnetFilter filter_;
  std::string raw_;       // bytes from the wire, about to be filtered
  std::string data_;      // the caller's characters, filtered
  std::size_t next_ = 0;  // the next unread character of data_
  std::string replies_;   // answers not yet sent; kept until a send succeeds
};

}  // namespace platform
