// The set-up rules on their own: the caller's names, the time limit, the port for a
// local or remote caller, PCBOARD.DAT's layout line and the speed the line opens at.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "door/door_rig.h"
#include "door/set_up_rules.h"

namespace {

using fakes::Caller;

TEST(SetUpRules, NamesFromTheCallerRecord) {
  struct Case {
    std::string full;
    std::string first;
    std::string last;
  };
  for (const Case& c : {Case{"JOHN Q PUBLIC", "JOHN", "Q PUBLIC"}, Case{"SYSOP", "SYSOP", ""},
                        Case{std::string(27, 'A'), "AAA", std::string(27, 'A')}, Case{"", "", ""}}) {
    Caller caller;
    caller.full_name = c.full;
    caller.first_name = c.first;
    const door::CallerNames names = door::caller_names(fakes::make_sys_record(caller));
    EXPECT_EQ(names.first, c.first) << c.full;
    EXPECT_EQ(names.last, c.last) << c.full;
  }
}

TEST(SetUpRules, TimeLimitCountsFromLogonAcrossMidnightWithExtraMinutes) {
  struct Case {
    float logon;
    double now;
    std::optional<int> extra_1;
    std::optional<int> extra_2;
    double limit;
  };
  for (const Case& c :
       {Case{86000, 400, {}, {}, 3600 - 920}, Case{43200, 43200 + 100, {}, {}, 3600 - 220},
        Case{43200, 43200, 10, {}, 3600 + 600 - 120}, Case{43200, 43200, 10, -5, 3600 + 300 - 120}}) {
    Caller caller;
    caller.logon = c.logon;
    caller.extra_1 = c.extra_1;
    caller.extra_2 = c.extra_2;
    EXPECT_NEAR(door::door_time_limit(fakes::make_sys_record(caller), c.now), c.limit, 1e-3)
        << c.logon << " " << c.now;
  }
}

TEST(SetUpRules, TimeFieldsWrittenInTheOldBinaryFormatAreUnderstood) {
  door::SysRecord record = fakes::make_sys_record(Caller{});
  // A logon at 43200 and an allowance of 3600 in Microsoft Binary Format.
  record.set_raw(door::sys::logon_time, std::string("\x00\xc0\x28\x90", 4));
  record.set_raw(door::sys::time_allowed, std::string("\x00\x00\x61\x8c", 4));
  EXPECT_NEAR(door::door_time_limit(record, 43200), 3600 - 120, 1e-3);
}

TEST(SetUpRules, PortForALocalOrARemoteCaller) {
  struct Case {
    std::string port;
    std::string speed;
    std::string name;
    int control;
    bool local;
    bool refused;
    std::string speed_text;
  };
  for (const Case& c : {
           Case{"COM1", "2400", "COM1:", 1020, false, false, "2400"},
           Case{"COM2", "9600", "COM2:", 764, false, false, "9600"},
           Case{"COM2:", "9600", "COM2:", 764, false, false, "9600"},
           Case{"com1", "2400", "com1:", 1020, false, false, "2400"},
           Case{"Com1", "2400", "Com1", 1020, false, true, "2400"},  // the registers, yet refused
           Case{"Com2", "2400", "Com2", 764, false, true, "2400"},
           Case{"NONE", "2400", "NONE", 0, false, true, "2400"},
           Case{"COM3", "2400", "COM3", 0, false, true, "2400"},
           Case{"COM12", "2400", "COM12:", 0, false, false, "2400"},  // four letters decide
           Case{"", "2400", "", 0, false, true, "2400"},
           Case{"NONE", "LOCA", "NONE", 0, true, false, "Local"},
           Case{"COM2:", "Loca", "COM2", 764, true, false, "Local"},   // local: the colon goes, none added
           Case{"COM1", "LocA", "COM1:", 1020, false, false, "LocA"},  // not one of the spellings
       }) {
    const door::PortChoice choice = door::choose_port(c.port, c.speed);
    EXPECT_EQ(choice.name, c.name) << c.port << " " << c.speed;
    EXPECT_EQ(choice.modem_control_port, c.control) << c.port;
    EXPECT_EQ(choice.local, c.local) << c.port << " " << c.speed;
    EXPECT_EQ(choice.refused, c.refused) << c.port << " " << c.speed;
    EXPECT_EQ(choice.speed_text, c.speed_text) << c.port << " " << c.speed;
  }
}

TEST(SetUpRules, PcboardDatLayoutAndPath) {
  for (const char* line : {"COM1", "COM2", "NONE", "COM1 and more"})
    EXPECT_TRUE(door::dat_in_sync(line)) << line;
  for (const char* line : {"COM3", "com1", " COM1", "NON", ""}) EXPECT_FALSE(door::dat_in_sync(line)) << line;
  EXPECT_EQ(door::dat_path_of("C:\\PCB\\PCBOARD.SYS"), "C:\\PCB\\PCBOARD.DAT");
  EXPECT_EQ(door::dat_path_of("PCBOARD.SYS  "), "PCBOARD.SYDAT");
  EXPECT_EQ(door::dat_path_of("SY"), "DAT");
}

TEST(SetUpRules, OpeningSpeed) {
  struct Case {
    std::string speed;
    std::vector<std::string> env;
    std::string fixed;
    std::string dte_speed;
    std::string opened;
  };
  for (const Case& c : {
           Case{"2400", {}, " 0", "19200", "19200"},
           Case{"1440", {}, " 0", "9600", "9600"},
           Case{"1440", {}, " 0", "2400", "14400"},
           Case{"1920", {}, " 0", "2400", "19200"},
           Case{"3840", {}, " 0", "38400", "38400"},
           Case{"9600", {}, " 0", "9600", "9600"},
           Case{"2400", {}, " 0", "9600", "2400"},
           Case{"2400", {"PCB=/DTE"}, "-1", "38400", "38400"},
           Case{"2400", {"PCB=/DTE"}, " 0", "38400", "2400"},
           Case{"2400", {"PCB=/dte"}, "-1", "38400", "2400"},
           Case{"2400", {"/DTE"}, "-1", "38400", "2400"},
           Case{"9600", {"PCB=/DTE", "PCB=/X"}, "-1", "38400", "9600"},
           Case{"9600", {"PATH=/bin", "PCB=x /DTE"}, "-1", "57600", "57600"},
           // Numbers no whole number holds are above every cap.
           Case{"1E19", {}, " 0", "9600", "9600"},
           Case{"8D43", {}, " 0", "9600", "9600"},
           Case{"9E99", {}, " 0", "9600", "9600"},
       }) {
    EXPECT_EQ(door::opening_speed(c.speed, c.dte_speed, c.fixed, c.env), c.opened)
        << c.speed << " " << c.dte_speed;
  }
}

}  // namespace
