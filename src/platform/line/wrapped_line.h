// A line laid over another one (the wire): every operation goes to the wire unless the
// line above changes it, as the telnet and UTF-8 lines change what passes through.
#pragma once

#include <memory>
#include <utility>

#include "platform/line/serial_line.h"

namespace platform {

class WrappedLine : public SerialLine {
 public:
  explicit WrappedLine(std::unique_ptr<SerialLine> wire) : wire_(std::move(wire)) {}

  int chars_waiting() override { return wire_->chars_waiting(); }
  int read_char() override { return wire_->read_char(); }
  void send(std::string_view bytes, bool line_end) override { wire_->send(bytes, line_end); }
  // The wire keeps the rest of a failed send as it went to the wire, changed already.
  void finish_send() override { wire_->finish_send(); }
  bool carrier() override { return wire_->carrier(); }
  int modem_status() override { return wire_->modem_status(); }
  int modem_control() override { return wire_->modem_control(); }
  void set_modem_control(int value) override { wire_->set_modem_control(value); }
  void close() override { wire_->close(); }
  int poll_fd() const override { return wire_->poll_fd(); }
  int modem_watch_fd() const override { return wire_->modem_watch_fd(); }
  double carrier_look_interval() const override { return wire_->carrier_look_interval(); }
  std::optional<ScreenSize> screen_size() override { return wire_->screen_size(); }

 protected:
  SerialLine& wire() { return *wire_; }

 private:
  std::unique_ptr<SerialLine> wire_;
};

}  // namespace platform
