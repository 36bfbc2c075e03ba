// Forwards every operation to a scripted line that outlives it: for a visit that closes
// and drops its line, and for tests that change one operation of the line.
#pragma once

#include "support/fakes.h"

namespace fakes {

class LineProxy : public platform::SerialLine {
 public:
  explicit LineProxy(ScriptedLine& line) : line_(line) {}
  int chars_waiting() override { return line_.chars_waiting(); }
  int read_char() override { return line_.read_char(); }
  void send(std::string_view bytes, bool line_end) override { line_.send(bytes, line_end); }
  void finish_send() override { line_.finish_send(); }
  bool carrier() override { return line_.carrier(); }
  int modem_status() override { return line_.modem_status(); }
  int modem_control() override { return line_.modem_control(); }
  void set_modem_control(int value) override { line_.set_modem_control(value); }
  void close() override { line_.close(); }
  int poll_fd() const override { return -1; }
  double carrier_look_interval() const override { return line_.carrier_look_interval(); }

 private:
  ScriptedLine& line_;
};

}  // namespace fakes
