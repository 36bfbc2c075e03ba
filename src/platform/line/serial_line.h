// The caller's line: a serial port, a socket or a pseudo-terminal, seen through the
// operations of a PC serial port. Every failure of an operation throws
// RuntimeFailure with failure_device_io (57).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/line/screen_size.h"

namespace platform {

// Modem status register bits.
inline constexpr int msr_dcd = 0x80;
// A modem status reading below this has lost its carrier; 127 itself passes, as the
// door has always tested it.
inline constexpr int carrier_threshold = 127;
inline constexpr bool carrier_in(int modem_status) {
  return modem_status >= carrier_threshold;
}
inline constexpr int msr_ring = 0x40;
inline constexpr int msr_dsr = 0x20;
inline constexpr int msr_cts = 0x10;
// Modem control register bits.
inline constexpr int mcr_dtr = 0x01;
inline constexpr int mcr_rts = 0x02;

class SerialLine {
 public:
  virtual ~SerialLine() = default;
  // Received characters waiting to be read.
  virtual int chars_waiting() = 0;
  // One received character, 0..255; only called when chars_waiting() > 0.
  virtual int read_char() = 0;
  // Sends the bytes in one write; with `line_end`, the channel's line end (CR) follows.
  // A send that fails keeps the bytes the line did not take, until the next send.
  virtual void send(std::string_view bytes, bool line_end) = 0;
  // As send() of the parts joined, at most four of them. A line that can write the
  // parts as they stand overrides this to spare the copy of a long line.
  virtual void send_parts(std::span<const std::string_view> parts, bool line_end) {
    std::string joined;
    for (const std::string_view part : parts) joined += part;
    send(joined, line_end);
  }
  // Sends what the last failed send left unsent; nothing when none is left. This is
  // how a failed send is tried again without repeating what already went out.
  virtual void finish_send() = 0;
  // False once the caller has gone. A line without modem lines knows only this.
  virtual bool carrier() = 0;
  // The modem status register; a line that is no modem shows its carrier as DCD alone.
  virtual int modem_status() { return carrier() ? msr_dcd : 0; }
  virtual int modem_control() = 0;
  virtual void set_modem_control(int value) = 0;
  virtual void close() = 0;
  // A descriptor that poll() can wait on for input, or -1.
  virtual int poll_fd() const = 0;
  // A descriptor the wait polls beside poll_fd(), readable once the modem lines have
  // changed; -1 where the line has none.
  virtual int modem_watch_fd() const { return -1; }
  // Seconds a wait may sleep before it must look at the carrier again, for a line
  // whose hang-up wakes no descriptor; 0 where one does.
  virtual double carrier_look_interval() const { return 0; }
  // The caller's screen where the line can tell it; nothing where it cannot.
  virtual std::optional<ScreenSize> screen_size() { return std::nullopt; }
};

}  // namespace platform
