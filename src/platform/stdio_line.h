// A caller on the door's standard input and output (stdio), as a host connects them,
// usually through a pseudo-terminal. Output goes straight to write(2), never through
// a stream buffer. A terminal on the input is set raw for the visit and put back at
// close() or destruction. End of input or a hang-up is a lost carrier.
#pragma once

#include <unistd.h>

#include <chrono>

#include "platform/line_io.h"
#include "platform/serial_line.h"
#include "platform/tty_settings.h"

namespace platform {

class StdioLine : public SerialLine {
 public:
  // The descriptors are borrowed, never closed.
  explicit StdioLine(int in_fd = STDIN_FILENO, int out_fd = STDOUT_FILENO,
                     std::chrono::milliseconds stall_limit = line_stall_limit);

  int chars_waiting() override { return io_.chars_waiting(); }
  int read_char() override { return io_.read_char(); }
  void send(std::string_view bytes, bool line_end) override { io_.send(bytes, line_end); }
  int modem_status() override { return io_.carrier() ? msr_dcd : 0; }
  int modem_control() override { return control_; }
  void set_modem_control(int value) override { control_ = value; }
  void close() override;
  int poll_fd() const override { return poll_fd_; }

 private:
  TtyModeGuard mode_;  // declared before io_, so it is put back after the flags are
  LineIo io_;
  int poll_fd_;
  int control_ = mcr_dtr | mcr_rts;
};

}  // namespace platform
