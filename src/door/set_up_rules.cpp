// The set-up rules: spellings compared exactly, in the few letter cases each accepts.
#include "door/set_up_rules.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

#include "door/command_line.h"
#include "platform/os/clock.h"
#include "platform/text/number_text.h"

namespace door {
namespace {

// Modem control register addresses: base 0x3F8 or 0x2F8, plus 4.
constexpr int com1_control = 0x3FC;
constexpr int com2_control = 0x2FC;

bool one_of(const std::string& text, std::initializer_list<const char*> spellings) {
  return std::any_of(spellings.begin(), spellings.end(), [&](const char* s) { return text == s; });
}

// The whole part of a speed's number value. The caller record's four characters can
// spell numbers no long holds ("1E19", "8D43"); such a speed is above every cap.
long whole_speed(double value) {
  constexpr double lowest = static_cast<double>(std::numeric_limits<long>::min());
  // Where long has 64 bits, its maximum has no exact double and rounds up to 2^63, so the test
  // must be strictly below it. A NaN fails both tests and takes the maximum too.
  constexpr double beyond = static_cast<double>(std::numeric_limits<long>::max());
  if (value >= lowest && value < beyond) return static_cast<long>(value);
  return std::numeric_limits<long>::max();
}

// PCBoard's environment option: the last "PCB=" string decides.
bool dte_option(const std::vector<std::string>& environment) {
  bool option = false;
  for (const std::string& entry : environment) {
    // The search starts behind the four characters of "PCB=", and a later entry without /DTE
    // clears what an earlier one set.
    if (entry.compare(0, 4, "PCB=") == 0) option = entry.find("/DTE", 4) != std::string::npos;
  }
  return option;
}

}  // namespace

CallerNames caller_names(const SysRecord& record) {
  const std::string full_name = record.field(sys::full_name);
  const auto blank = full_name.find(' ');
  // "FIRST MIDDLE LAST" gives the last name "MIDDLE LAST"; a single name padded with blanks gives
  // an empty one.
  return CallerNames{
      trim_trailing_blanks(record.field(sys::first_name)),
      trim_trailing_blanks(blank == std::string::npos ? full_name : full_name.substr(blank + 1)),
  };
}

double door_time_limit(const SysRecord& record, double now) {
  const double logon = record.seconds_field(sys::logon_time);
  double allowed = record.seconds_field(sys::time_allowed);
  for (int field : {sys::extra_minutes_1, sys::extra_minutes_2}) {
    // Two blanks mean no extra minutes; read as a 16-bit number they would be 0x2020, or 8224
    // minutes.
    if (record.field(field) != "  ") allowed += 60.0 * record.int16_field(field);
  }
  // With 1800 seconds allowed and 5 extra minutes the sum is 2100; 600 seconds after logon 1500
  // are left, less seconds_kept_back. The result is not clamped and can be negative.
  return allowed - platform::elapsed_since(logon, now) - seconds_kept_back;
}

std::optional<double> deadline_time_limit(const std::string& deadline, double unix_now) {
  // Fifteen digits stay below 2^53, so the double is exact, and std::stod gets no text that it
  // would throw on.
  if (deadline.empty() || deadline.size() > 15 ||
      deadline.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stod(deadline) - unix_now - seconds_kept_before_deadline;
}

std::string dat_path_of(const std::string& sys_item) {
  return (sys_item.size() >= 3 ? sys_item.substr(0, sys_item.size() - 3) : std::string()) + "DAT";
}

PortChoice choose_port(const std::string& config_port, const std::string& speed_field) {
  PortChoice choice;
  std::string port = config_port;
  if (port.size() > 4 && port[4] == ':') {
    // "COM1:" becomes "COM1 " and then "COM1", so that the comparisons below can match the whole
    // name.
    port[4] = ' ';
    port = trim_trailing_blanks(port);
  }
  if (one_of(port, {"COM1", "com1", "Com1"})) {
    choice.modem_control_port = com1_control;
  } else if (one_of(port, {"COM2", "com2", "Com2"})) {
    choice.modem_control_port = com2_control;
  }

  choice.speed_text = speed_field;
  // The local test comes first, so a local caller is accepted whatever the port is called.
  if (one_of(speed_field, {"LOCA", "loca", "Loca"})) {
    choice.speed_text = "Local";
    choice.local = true;
  } else if (one_of(port.substr(0, 4), {"COM1", "com1", "COM2", "com2"})) {
    // The name holds at least the four matched characters here, so back() has one to read.
    if (port.back() != ':') port += ':';
  } else {
    choice.refused = true;
  }
  choice.name = port;
  return choice;
}

bool dat_in_sync(const std::string& layout_line) {
  return one_of(layout_line.substr(0, 4), {"COM1", "COM2", "NONE"});
}

std::string opening_speed(const std::string& speed_text, const std::string& dte_speed,
                          const std::string& fixed_speed_field, const std::vector<std::string>& environment) {
  std::string speed = speed_text;
  // The caller record has room for four characters of the speed.
  if (speed == "1440") speed = "14400";
  if (speed == "1920") speed = "19200";
  if (speed == "3840") speed = "38400";
  // Taken after the widening: "1920" counts as 19200, so a fixed speed of 9600 lowers it, while
  // "2400" stays as it is.
  const long speed_value = whole_speed(platform::number_value(speed));

  if (dte_option(environment)) {
    // With the option set, only the record's field decides; the 19200 and 9600 rules below are
    // passed over.
    if (fixed_speed_field == "-1") speed = dte_speed;
  } else if (dte_speed == "19200") {
    speed = "19200";
  } else if (dte_speed == "9600" && speed_value > 9600) {
    speed = "9600";
  }
  return speed;
}

}  // namespace door
