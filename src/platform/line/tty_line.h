// A caller on a tty device: a serial port, a USB adapter or a pseudo-terminal, opened
// without becoming the door's controlling terminal and set raw at the chosen speed,
// 8N1, without CTS/RTS or DSR flow control. HUPCL is cleared, so closing the line
// leaves DTR up and the modem keeps the call for the host. With modem lines, a change
// of DCD wakes the door's wait through the modem watch, or, where the driver cannot
// wait for one, the wait looks at the lines every second.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/line/descriptor_line.h"
#include "platform/line/modem_watch.h"
#include "platform/os/unique_fd.h"

namespace platform {

class TtyLine : public DescriptorLine {
 public:
  // A speed the line cannot be set to is failure 64; a device that will not open or
  // is no terminal is the failure its error maps to.
  TtyLine(const std::string& path, std::string_view speed_text, const LineOptions& options = {});

  // With modem lines, the register read against the door's threshold.
  bool carrier() override;
  int modem_status() override;
  int modem_control() override;
  void set_modem_control(int value) override;
  void close() override;
  int modem_watch_fd() const override;
  double carrier_look_interval() const override;

  // Whether the driver reports modem lines (a pseudo-terminal does not).
  bool has_modem_lines() const { return modem_lines_; }

 private:
  void configure(std::string_view speed_text);
  // The open descriptor, or after close() the device opened again into `reopened`.
  int control_fd(UniqueFd& reopened) const;

  std::string path_;
  bool modem_lines_ = false;
  int last_status_ = msr_dcd;  // the reading that stays valid after close()
  // With modem lines until close(); declared last, so it stops before the line closes.
  std::unique_ptr<ModemWatch> watch_;
};

}  // namespace platform
