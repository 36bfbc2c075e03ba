// A drop-file caller becomes a PCBoard caller: names in the record's two name fields,
// "LOCA" or the speed, the graphics flag, the display, and the time as the door
// counts it. Files are written whole; a failure names the file.
#include "tools/door_files.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "platform/os/clock.h"

namespace bridge {
namespace {

// A caller on a socket or the standard streams has no modem speed; PCBoard needs one.
constexpr const char* speed_without_modem = "38400";
// The door measures its time within one wrap of midnight.
constexpr int most_minutes = 1440;

std::string speed_of(const DropCaller& caller) {
  return caller.speed.empty() ? speed_without_modem : caller.speed;
}

}  // namespace

float single_at_or_below(double value) {
  float single = static_cast<float>(value);
  if (static_cast<double>(single) > value) single = std::nextafter(single, 0.0f);
  return single;
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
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
  r.set_field(sys::fixed_speed, " 0");
  return r;
}

void write_door_files(const DropCaller& caller, const std::filesystem::path& dir, const DoorFileNames& names,
                      bool display) {
  // The configuration reads its items up to a comma, so no path in it may hold one.
  for (const std::string* path : {&names.sys_path_in_config, &names.accounts}) {
    if (path->find(',') != std::string::npos)
      throw std::runtime_error("a comma in " + *path + " would end the item in DOOR.CFG");
  }
  const std::string port = caller.local() ? "NONE" : "COM1";
  write_file(dir / "PCBOARD.SYS",
             caller_record(caller, platform::SystemClock().seconds_since_midnight(), display).bytes());
  write_file(dir / "PCBOARD.DAT", system_file("DICEY drop-file bridge", port, speed_of(caller)));
  write_file(dir / "DOOR.CFG", door_config(port, names.sys_path_in_config, names.accounts));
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
