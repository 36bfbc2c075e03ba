// The door rig's files and caller record.
#include "door/door_rig.h"

#include <gtest/gtest.h>

namespace fakes {

door::SysRecord make_sys_record(const Caller& c) {
  door::SysRecord record;
  record.set_field(door::sys::display, c.display);
  record.set_field(door::sys::speed, c.speed);
  record.set_field(door::sys::full_name, c.full_name);
  record.set_field(door::sys::first_name, c.first_name);
  record.set_field(door::sys::graphics, c.ansi);
  record.set_raw(door::sys::logon_time, door::encode_ieee_single(c.logon));
  record.set_raw(door::sys::time_allowed, door::encode_ieee_single(c.allowed));
  if (c.extra_1) record.set_raw(door::sys::extra_minutes_1, door::encode_int16(*c.extra_1));
  if (c.extra_2) record.set_raw(door::sys::extra_minutes_2, door::encode_int16(*c.extra_2));
  record.set_field(door::sys::fixed_speed, c.fixed_speed);
  // Bytes the door never interprets, so a rewrite that touches them shows.
  record.set_field(10,
                   "KEEP\x01\x02\xff"
                   "ME");
  record.set_field(23, "Z");
  return record;
}

std::string account_record(const std::string& name, float wallet) {
  std::string bytes = name;
  bytes.resize(25, ' ');
  return bytes + door::encode_ieee_single(wallet) + "01-02-1996      ";
}

DoorRig::DoorRig() {
  io.dir.write("OPENSCR", "Welcome to the table\r\n");
  io.dir.write("DICEY.HLP", "Help text\r\n");
  io.dir.write("DICEY.INF", "Info text\r\n");
  write_config();
  write_caller(Caller{});
  write_dat();
}

void DoorRig::write_config(const std::string& port, const std::string& accounts) {
  io.dir.write("door.cfg", port + "\r\nPCBOARD.SYS\r\nX\r\n" + accounts + "\r\n");
}

void DoorRig::write_caller(const Caller& caller) {
  io.dir.write("PCBOARD.SYS", make_sys_record(caller).bytes());
}

void DoorRig::write_dat(const std::string& line44, const std::string& line45) {
  std::string dat = "PCBOARD DATA\r\n";
  for (int line = 2; line <= 43; ++line) dat += "line " + std::to_string(line) + "\r\n";
  dat += line44 + "\r\n" + line45 + "\r\nmore\r\n";
  io.dir.write("PCBOARD.DAT", dat);
}

std::unique_ptr<door::Visit> DoorRig::run(const std::string& command_line) {
  auto visit = std::make_unique<door::Visit>(machine, command_line);
  if (run_wrapper) {
    run_wrapper([&visit] { visit->run(); });
  } else {
    visit->run();
  }
  return visit;
}

}  // namespace fakes
