// A drop-file caller becomes a PCBoard caller: names in the record's two name fields,
// "LOCA" or the speed, the graphics flag, the display, and the time as the door
// counts it. Files are written whole; a failure names the file.
#include "bbs/door_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/line/tty_settings.h"
#include "platform/os/clock.h"
#include "platform/os/unique_fd.h"

namespace bridge {
namespace {

// A caller on a socket or the standard streams has no modem speed; PCBoard needs one.
constexpr const char* speed_without_modem = "38400";
// The door measures its time within one wrap of midnight.
constexpr int most_minutes = 1440;

// The status row has room for six digits of the speed.
constexpr std::size_t widest_shown_speed = 6;

std::string speed_of(const DropCaller& caller) {
  return caller.speed.empty() ? speed_without_modem : caller.speed;
}

bool serial(const DropCaller& caller) {
  return caller.line.starts_with('/');
}

// PCBOARD.DAT's speed: the door shows it on its status row and opens the line at it
// unless the locked rate comes apart. A serial port runs at the rate the host locked it
// at, whatever the modems agreed; any other line has no rate of its own. The caller's
// rate shows wherever it fits and nothing else needs the place.
std::string line_speed(const DropCaller& caller, LockedRate rate) {
  const std::string speed = speed_of(caller);
  const bool fits = speed.size() <= widest_shown_speed;
  if (!locked_rate(caller).empty())
    return rate == LockedRate::in_environment && fits ? speed : caller.locked_speed;
  return fits || serial(caller) ? speed : speed_without_modem;
}

}  // namespace

std::string locked_rate(const DropCaller& caller) {
  return serial(caller) ? caller.locked_speed : std::string();
}

std::string opening_rate(const DropCaller& caller) {
  if (!serial(caller)) return {};
  return caller.locked_speed.empty() ? speed_of(caller) : caller.locked_speed;
}

std::string rate_problem(const DropCaller& caller) {
  // The door would fail at the line, on the caller's screen.
  const std::string rate = opening_rate(caller);
  if (rate.empty() || platform::speed_from_text(rate)) return {};
  return "the caller's port " + caller.line + " would open at " + rate +
         " bps, which no tty takes: lock the port at a rate a tty takes, such as 19200, "
         "38400, 57600 or 115200 (DOOR.SYS line 5; without one the caller's rate is used)";
}

float single_at_or_below(double value) {
  float single = static_cast<float>(value);
  if (static_cast<double>(single) > value) single = std::nextafter(single, 0.0f);
  return single;
}

void write_file_at(int dir_fd, const std::string& name, const std::string& bytes) {
  const auto refuse = [&](const std::string& why) {
    throw std::runtime_error("cannot write " + name + ": " + why);
  };
  // A link planted in the folder, soft or hard, would have the file written wherever it
  // points: a soft one is refused, and a file already there is replaced, not rewritten.
  struct stat st {};
  if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) refuse("it is a symbolic link");
    if (!S_ISREG(st.st_mode)) refuse("it is no plain file");
    if (::unlinkat(dir_fd, name.c_str(), 0) != 0 && errno != ENOENT) refuse(std::strerror(errno));
  }
  const platform::UniqueFd fd(
      ::openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) refuse(std::strerror(errno));
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) refuse(std::strerror(errno));
    done += static_cast<std::size_t>(n);
  }
}

door::SysRecord caller_record(const DropCaller& caller, double now, bool display) {
  using namespace door;
  SysRecord r;  // all blanks: the fields the door keeps but never reads stay harmless
  r.set_field(sys::display, display ? "-1" : " 0");
  // Four characters, as PCBoard writes 14400 as "1440".
  r.set_field(sys::speed, caller.local() ? "LOCA" : speed_of(caller).substr(0, 4));
  r.set_field(sys::full_name, caller.full_name);
  r.set_field(sys::first_name, caller.first_name);
  r.set_field(sys::graphics, caller.ansi ? "-1" : " 0");
  r.set_raw(sys::logon_time, encode_ieee_single(single_at_or_below(now)));
  // No time at all still leaves the door its 120 s, and so nothing for the caller.
  const int minutes = std::clamp(caller.minutes_left, 0, most_minutes);
  r.set_raw(sys::time_allowed,
            encode_ieee_single(static_cast<float>(minutes * 60 + door::seconds_kept_back)));
  // PCBoard's fixed speed: with PCB=/DTE the door opens at PCBOARD.DAT's line 45. The
  // record's four characters could not hold 57600 or 115200.
  r.set_field(sys::fixed_speed, caller.local() ? " 0" : "-1");
  return r;
}

void write_door_files(const DropCaller& caller, int dir_fd, const DoorFileNames& names, bool display,
                      LockedRate rate) {
  // The configuration reads its items up to a comma, so no path in it may hold one.
  for (const std::string* path : {&names.sys_path_in_config, &names.accounts}) {
    if (path->find(',') != std::string::npos)
      throw std::runtime_error("a comma in " + *path + " would end the item in DOOR.CFG");
  }
  const std::string port = caller.local() ? "NONE" : "COM1";
  write_file_at(dir_fd, "PCBOARD.SYS",
                caller_record(caller, platform::SystemClock().seconds_since_midnight(), display).bytes());
  write_file_at(dir_fd, "PCBOARD.DAT", system_file("DICEY drop-file bridge", port, line_speed(caller, rate)));
  write_file_at(dir_fd, "DOOR.CFG", door_config(port, names.sys_path_in_config, names.accounts));
}

std::string system_file(std::string_view title, std::string_view port, std::string_view speed) {
  std::string text;
  for (int line = 1; line <= 43; ++line) text += std::string(line == 1 ? title : "0") + "\r\n";
  text += std::string(port) + "\r\n" + std::string(speed) + "\r\n";
  return text;
}

std::string door_config(std::string_view port, std::string_view sys_path, std::string_view accounts) {
  return std::string(port) + "\r\n" + std::string(sys_path) + "\r\nDICEY\r\n" + std::string(accounts) +
         "\r\n";
}

}  // namespace bridge
