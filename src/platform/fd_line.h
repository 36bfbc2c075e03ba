// A caller on a descriptor the door inherited (fd:N): a connected socket or a tty,
// read and written as it is, its settings untouched. The line owns the descriptor and
// closes it at close(). It has no modem lines: the carrier is present until end of
// input, a hang-up or a reset, and the speed means nothing to it.
#pragma once

#include <chrono>

#include "platform/line_io.h"
#include "platform/serial_line.h"
#include "platform/unique_fd.h"

namespace platform {

class FdLine : public SerialLine {
 public:
  // A descriptor that is not open is failure 68.
  explicit FdLine(int fd, std::chrono::milliseconds stall_limit = line_stall_limit);

  int chars_waiting() override { return io_.chars_waiting(); }
  int read_char() override { return io_.read_char(); }
  void send(std::string_view bytes, bool line_end) override { io_.send(bytes, line_end); }
  int modem_status() override { return io_.carrier() ? msr_dcd : 0; }
  int modem_control() override { return control_; }
  void set_modem_control(int value) override { control_ = value; }
  void close() override;
  int poll_fd() const override { return fd_.get(); }

 private:
  UniqueFd fd_;
  LineIo io_;
  int control_ = mcr_dtr | mcr_rts;
};

}  // namespace platform
