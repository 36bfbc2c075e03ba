// Which line a port name stands for, and opening it. COM1 and COM2 (any case, the
// colon optional) are /dev/ttyS0 and /dev/ttyS1 unless DICEY_COM1 or DICEY_COM2 in the
// environment names another line: a device path, fd:N, telnet:N, stdio, telnet:stdio,
// connect:HOST:PORT or telnet-connect:HOST:PORT. The last definition in the environment
// wins; an empty one counts as none. DICEY_CHARSET=utf-8 sends the caller UTF-8,
// DICEY_CHARSET=us-ascii plain ASCII. DICEY_NAWS=ask asks a telnet caller's client for
// its window size.
// DICEY_COM1_RATE (DICEY_COM2_RATE) is the rate a device is locked at: it is opened at
// that rate, and the door's own speed then only shows on the status row.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line/line_io.h"
#include "platform/line/serial_line.h"

namespace platform {

struct LineChoice {
  enum class Kind { device, descriptor, telnet_descriptor, stdio, telnet_stdio, connect, telnet_connect };
  Kind kind = Kind::device;
  std::string device;       // for a device; HOST:PORT for the two connect kinds
  int fd = -1;              // for the two descriptor kinds
  std::string locked_rate;  // for a device: the rate it opens at whatever the door's speed
  bool operator==(const LineChoice&) const = default;
};

// A port name other than COM1 or COM2, or a descriptor that is not a number, is failure 64.
LineChoice choose_line(std::string_view port, const std::vector<std::string>& environment);

// Opens the chosen line; the speed applies to a device only. A descriptor that is not
// open is failure 68; a device is the failure its open error maps to (a missing path 53).
// The options reach the descriptor line under a telnet line as well.
std::unique_ptr<SerialLine> open_serial_line(std::string_view port, std::string_view speed_text,
                                             const std::vector<std::string>& environment,
                                             const LineOptions& options = {});

// Whether the caller is on the door's standard streams, so that the local console must
// stay off them. A port name that names no line gives false.
bool line_uses_stdio(std::string_view port, const std::vector<std::string>& environment);

}  // namespace platform
