// A caller on a TCP connection the door makes itself (connect:HOST:PORT): hosts whose
// "socket" mode is a temporary server for the door to connect back to. The connected
// socket is an ordinary descriptor line from then on.
#pragma once

#include <chrono>
#include <memory>
#include <string_view>

#include "platform/line/fd_line.h"

namespace platform {

// How long a connection may take to be accepted: the host opened the port for this
// door only moments before.
inline constexpr std::chrono::milliseconds connect_time_limit{10000};

// `address` is HOST:PORT (an IPv6 host in brackets). An address that is no HOST:PORT is
// failure 64; a host that cannot be found or a connection that is not accepted is 68.
std::unique_ptr<FdLine> connect_line(std::string_view address, const LineOptions& options = {},
                                     std::chrono::milliseconds time_limit = connect_time_limit);

}  // namespace platform
