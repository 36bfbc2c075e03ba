// The door's set-up rules, with every input passed in: who is calling, for how long,
// on which port and at what speed. Nothing here reads a file, a clock or the screen.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bbs/pcboard_sys.h"

namespace door {

// PCBOARD.DAT: the first item of line 1 and then this many lines come before the line
// whose first four characters name the modem port (the layout check).
inline constexpr int dat_lines_before_layout = 42;

struct CallerNames {
  std::string first;
  std::string last;
};

// The first name without trailing blanks, and the full name from after its first blank
// (all of it when it holds none), without trailing blanks.
CallerNames caller_names(const SysRecord& record);

// Seconds the caller may stay in the door, from the record's logon time, allowance and
// extra minutes, counted at `now` (seconds since midnight).
double door_time_limit(const SysRecord& record, double now);

// What the door keeps before a host's deadline: time to save the wallet, sign off and
// be gone before the host cuts the line.
inline constexpr double seconds_kept_before_deadline = 10;

// Seconds the caller may stay in the door before a host's deadline, given as whole Unix
// seconds (DICEY_DEADLINE), counted at `unix_now`; nothing when the text is no such time.
std::optional<double> deadline_time_limit(const std::string& deadline, double unix_now);

// PCBOARD.DAT beside PCBOARD.SYS: the configuration's second item as read, blanks and
// all, with its last three characters replaced by "DAT".
std::string dat_path_of(const std::string& sys_item);

// The port that the configuration's first item names, for the caller the record's
// speed field describes.
struct PortChoice {
  std::string name;            // "COM1:" for a remote caller; for a local one, the colon dropped
  int modem_control_port = 0;  // the register address, 0 when the name is no COM port
  bool local = false;          // the caller sits at the sysop's console
  bool refused = false;        // a remote caller and no COM port to reach them on
  std::string speed_text;      // the speed field, or "Local"
};
PortChoice choose_port(const std::string& config_port, const std::string& speed_field);

// Whether PCBOARD.DAT's layout line is the one the door expects.
bool dat_in_sync(const std::string& layout_line);

// The speed to open the caller's line at: the record's speed text widened past its four
// characters, or the fixed speed between computer and modem (PCBOARD.DAT's `dte_speed`)
// where PCBoard's environment option or that speed itself asks for it.
std::string opening_speed(const std::string& speed_text, const std::string& dte_speed,
                          const std::string& fixed_speed_field, const std::vector<std::string>& environment);

}  // namespace door
