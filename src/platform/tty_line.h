// A caller on a tty device: a serial port, a USB adapter or a pseudo-terminal, opened
// without becoming the door's controlling terminal and set raw at the chosen speed,
// 8N1, without CTS/RTS or DSR flow control. HUPCL is cleared, so closing the line
// leaves DTR up and the modem keeps the call for the host.
#pragma once

#include <string>
#include <string_view>

#include "platform/line_io.h"
#include "platform/serial_line.h"
#include "platform/unique_fd.h"

namespace platform {

class TtyLine : public SerialLine {
 public:
  // A speed the line cannot be set to is failure 64; a device that will not open or
  // is no terminal is the failure its error maps to.
  TtyLine(const std::string& path, std::string_view speed_text);

  int chars_waiting() override { return io_.chars_waiting(); }
  int read_char() override { return io_.read_char(); }
  void send(std::string_view bytes, bool line_end) override { io_.send(bytes, line_end); }
  int modem_status() override;
  int modem_control() override;
  void set_modem_control(int value) override;
  void close() override;
  int poll_fd() const override { return fd_.get(); }

  // Whether the driver reports modem lines (a pseudo-terminal does not).
  bool has_modem_lines() const { return modem_lines_; }

 private:
  void configure(std::string_view speed_text);
  // The open descriptor, or after close() the device opened again into `reopened`.
  int control_fd(UniqueFd& reopened) const;

  std::string path_;
  UniqueFd fd_;
  LineIo io_;
  bool modem_lines_ = false;
  int control_ = mcr_dtr | mcr_rts;  // what a line without modem lines reports
  int last_status_ = msr_dcd;        // the reading that stays valid after close()
};

}  // namespace platform
