// A caller whose terminal speaks UTF-8 (DICEY_CHARSET=utf-8): every byte the door sends
// is code page 437 and leaves as its Unicode glyph in UTF-8, the box and dice characters
// included. ASCII, and with it every control code and ANSI sequence, passes unchanged;
// the caller's input is passed on as it comes. Still one write per send.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/serial_line.h"

namespace platform {

// `bytes` in code page 437 as UTF-8: 0x00-0x7F as they are, 0x80-0xFF as their glyphs.
std::string cp437_to_utf8(std::string_view bytes);

class Utf8Line : public SerialLine {
 public:
  explicit Utf8Line(std::unique_ptr<SerialLine> wire) : wire_(std::move(wire)) {}

  int chars_waiting() override { return wire_->chars_waiting(); }
  int read_char() override { return wire_->read_char(); }
  void send(std::string_view bytes, bool line_end) override { wire_->send(cp437_to_utf8(bytes), line_end); }
  // The wire's rest is already translated.
  void finish_send() override { wire_->finish_send(); }
  int modem_status() override { return wire_->modem_status(); }
  int modem_control() override { return wire_->modem_control(); }
  void set_modem_control(int value) override { wire_->set_modem_control(value); }
  void close() override { wire_->close(); }
  int poll_fd() const override { return wire_->poll_fd(); }

 private:
  std::unique_ptr<SerialLine> wire_;
};

}  // namespace platform
