// Turns a caller from a host's drop file into the door's own files: the caller record
// PCBOARD.SYS, a PCBOARD.DAT and a DOOR.CFG, written into one folder for one visit. The
// writers of the last two serve the PCBoard stand-in as well.
#pragma once

#include <string>
#include <string_view>

#include "bbs/drop_file.h"
#include "bbs/pcboard_sys.h"

namespace bridge {

// The environment entry that has the door open the line at PCBOARD.DAT's speed.
inline constexpr const char* fixed_speed_option = "/DTE";

struct DoorFileNames {
  // PCBOARD.SYS as DOOR.CFG names it: where the door, in its own folder, finds it.
  std::string sys_path_in_config;
  std::string accounts = "PLAYERS.DAT";
};

// The caller record. The door keeps back 120 s of the time it is given and counts the
// time since logon, so the record holds the minutes left plus those 120 s, logged on
// `now` (seconds since midnight): the door then gives exactly the minutes left.
// `display`: the sysop's screen shows the visit from the start, so that a console that
// attaches sees the game at once. A remote caller's record asks for the fixed speed,
// which PCBOARD.DAT gives: the door is to run with PCB=/DTE (fixed_speed_option).
door::SysRecord caller_record(const DropCaller& caller, double now, bool display = true);

// The environment entry that holds the rate a serial port is locked at.
inline constexpr const char* locked_rate_variable = "DICEY_COM1_RATE";

// Where the door learns the rate a serial caller's port is locked at. In PCBOARD.DAT it
// both opens the line and shows on the status row; given in the environment (as
// locked_rate_variable, which the door's line then opens at), PCBOARD.DAT carries the
// caller's own rate for the status row.
enum class LockedRate { in_system_file, in_environment };

// The rate for locked_rate_variable: the locked rate of a serial caller, else empty.
std::string locked_rate(const DropCaller& caller);
// The rate a serial caller's port opens at (the locked one, else the caller's own);
// empty for any other line.
std::string opening_rate(const DropCaller& caller);

// Why the door could not open a serial caller's port at opening_rate (no tty takes that
// rate), worded for the sysop; empty when it can, and for any other line.
std::string rate_problem(const DropCaller& caller);

// Writes the three files into the open folder `dir_fd`, following no link.
void write_door_files(const DropCaller& caller, int dir_fd, const DoorFileNames& names, bool display = true,
                      LockedRate rate = LockedRate::in_system_file);

// PCBOARD.DAT: only lines 44 and 45, the port and the modem speed, mean anything to the
// door; `title` fills line 1 and "0" the others. The door reads line 1 as an item, so
// the title holds no comma.
std::string system_file(std::string_view title, std::string_view port, std::string_view speed);
// DOOR.CFG: the port, the path of PCBOARD.SYS, a word the door skips, the account file.
std::string door_config(std::string_view port, std::string_view sys_path, std::string_view accounts);

// The largest single not above `value`: a logon a hair in the future would read to the
// door as a logon just before the last midnight, with no time left.
float single_at_or_below(double value);
// Writes `bytes` as the whole file `name` in the open folder `dir_fd`, refusing a
// symbolic link or anything but a plain file in its place; a failure names it. Made 0600
// when new.
void write_file_at(int dir_fd, const std::string& name, const std::string& bytes);

}  // namespace bridge
