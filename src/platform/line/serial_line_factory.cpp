// Names are matched exactly and in lower case (fd:, telnet:, stdio): they come from the
// sysop's own set-up, where a near miss is a device path that then fails to open.
#include "platform/line/serial_line_factory.h"

#include <climits>

#include "platform/line/ascii_line.h"
#include "platform/line/connect_line.h"
#include "platform/line/fd_line.h"
#include "platform/line/stdio_line.h"
#include "platform/line/telnet_line.h"
#include "platform/line/tty_line.h"
#include "platform/line/utf8_line.h"
#include "platform/os/environment.h"
#include "platform/os/failure.h"

namespace platform {
namespace {

// 1 for COM1, 2 for COM2, 0 for anything else.
int port_number(std::string_view port) {
  if (!port.empty() && port.back() == ':') port.remove_suffix(1);
  if (port.size() != 4) return 0;
  const auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
  if (lower(port[0]) != 'c' || lower(port[1]) != 'o' || lower(port[2]) != 'm') return 0;
  return port[3] == '1' ? 1 : port[3] == '2' ? 2 : 0;
}

int descriptor_number(std::string_view digits, const std::string& setting) {
  long value = 0;
  bool ok = !digits.empty() && digits.size() <= 9;
  for (char c : digits) {
    ok = ok && c >= '0' && c <= '9';
    if (ok) value = value * 10 + (c - '0');
  }
  if (!ok || value > INT_MAX)
    throw RuntimeFailure(failure_bad_file_name, setting + ": not a descriptor number");
  return static_cast<int>(value);
}

// What the caller's terminal shows in place of code page 437, in small letters.
std::string charset(const std::vector<std::string>& environment) {
  std::string value = environment_value(environment, "DICEY_CHARSET");
  for (char& c : value) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return value;
}

}  // namespace

LineChoice choose_line(std::string_view port, const std::vector<std::string>& environment) {
  const int number = port_number(port);
  if (number == 0) {
    throw RuntimeFailure(failure_bad_file_name,
                         "no serial line for the port name \"" + std::string(port) + "\"");
  }
  const std::string variable = "DICEY_COM" + std::to_string(number);
  const std::string value = environment_value(environment, variable);
  const std::string setting = variable + "=" + value;
  constexpr std::string_view fd_prefix = "fd:";
  constexpr std::string_view telnet_prefix = "telnet:";
  using Kind = LineChoice::Kind;
  const std::string_view v = value;
  const std::string locked_rate = environment_value(environment, variable + "_RATE");
  if (v.empty()) return {Kind::device, number == 1 ? "/dev/ttyS0" : "/dev/ttyS1", -1, locked_rate};
  if (v == "stdio") return {Kind::stdio, {}, -1, {}};
  if (v == "telnet:stdio") return {Kind::telnet_stdio, {}, -1, {}};
  if (v.starts_with(fd_prefix))
    return {Kind::descriptor, {}, descriptor_number(v.substr(fd_prefix.size()), setting), {}};
  for (const auto& [prefix, kind] : {std::pair{std::string_view("connect:"), Kind::connect},
                                     std::pair{std::string_view("telnet-connect:"), Kind::telnet_connect}}) {
    if (v.starts_with(prefix)) return {kind, value.substr(prefix.size()), -1, {}};
  }
  if (v.starts_with(telnet_prefix)) {
    return {Kind::telnet_descriptor, {}, descriptor_number(v.substr(telnet_prefix.size()), setting), {}};
  }
  return {Kind::device, value, -1, locked_rate};
}

std::unique_ptr<SerialLine> open_serial_line(std::string_view port, std::string_view speed_text,
                                             const std::vector<std::string>& environment,
                                             const LineOptions& options) {
  const LineChoice choice = choose_line(port, environment);
  std::unique_ptr<SerialLine> line;
  using Kind = LineChoice::Kind;
  switch (choice.kind) {
    case Kind::device:
      line = std::make_unique<TtyLine>(choice.device,
                                       choice.locked_rate.empty() ? speed_text : choice.locked_rate, options);
      break;
    case Kind::descriptor:
    case Kind::telnet_descriptor:
      line = std::make_unique<FdLine>(choice.fd, options);
      break;
    case Kind::stdio:
    case Kind::telnet_stdio:
      line = std::make_unique<StdioLine>(STDIN_FILENO, STDOUT_FILENO, options);
      break;
    case Kind::connect:
    case Kind::telnet_connect:
      line = connect_line(choice.device, options);
      break;
  }
  const bool telnet = choice.kind == Kind::telnet_descriptor || choice.kind == Kind::telnet_stdio ||
                      choice.kind == Kind::telnet_connect;
  // Asking for the window size adds to what every telnet caller is sent, so only a
  // sysop who wants it asks.
  if (telnet)
    line =
        std::make_unique<TelnetLine>(std::move(line), environment_value(environment, "DICEY_NAWS") == "ask");
  // Outermost, so that the telnet line escapes the UTF-8 bytes, not the code page.
  const std::string shown = line ? charset(environment) : std::string();
  if (shown == "utf-8" || shown == "utf8") line = std::make_unique<Utf8Line>(std::move(line));
  if (shown == "us-ascii" || shown == "ascii") line = std::make_unique<AsciiLine>(std::move(line));
  return line;
}

bool line_uses_stdio(std::string_view port, const std::vector<std::string>& environment) {
  const int number = port_number(port);
  if (number == 0) return false;
  const std::string value = environment_value(environment, "DICEY_COM" + std::to_string(number));
  return value == "stdio" || value == "telnet:stdio";
}

}  // namespace platform
