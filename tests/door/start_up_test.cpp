// A local visit from start-up to leaving: the configuration items, PCBoard's caller
// record, the time limit, the opening screen and what leaving writes back.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include "door/door_files.h"
#include "door/door_rig.h"

#include "platform/os/failure.h"

namespace {

using fakes::Caller;
using fakes::DoorRig;

TEST(StartUp, ALocalVisitRunsFromTheOpeningScreenToTheLeavingLine) {
  DoorRig rig;
  rig.io.keyboard.type("q\r");
  auto visit = rig.run();
  EXPECT_TRUE(visit->terminal().local_mode());
  EXPECT_TRUE(rig.opened.empty());
  EXPECT_TRUE(rig.io.line.sent.empty());

  const std::string screen = rig.screen();
  EXPECT_NE(screen.find("(Local)"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Home of DICEY DOOR  -  Tallowood BBS"), std::string::npos);
  EXPECT_NE(screen.find("          Leaving The DICEY table..."), std::string::npos);
  EXPECT_EQ(rig.io.dir.read("PLAYERS.DAT").size(), 45u);
  EXPECT_TRUE(rig.io.dir.exists("hicard.scr"));
  EXPECT_FALSE(rig.io.dir.exists("DOORPCH.ERR"));
}

TEST(StartUp, ConfigurationItemsOnFourLinesOrSharingOne) {
  for (const std::string& config : {std::string("COM2:\r\nPCB\\PCBOARD.SYS\r\nX\r\nSUB\\PLAYERS.DAT\r\n"),
                                    std::string("COM2:,PCB\\PCBOARD.SYS,X\r\nSUB\\PLAYERS.DAT\r\n")}) {
    DoorRig rig;
    rig.io.dir.write("door.cfg", config);
    door::DoorConfig items(rig.io.files, "DOOR.CFG");
    EXPECT_EQ(items.port(), "COM2:");
    EXPECT_EQ(items.sys_path(), "PCB\\PCBOARD.SYS");
    EXPECT_EQ(items.dat_path(), "PCB\\PCBOARD.DAT");
    EXPECT_EQ(items.read_account_path(), "SUB\\PLAYERS.DAT");

    // The visit finds the caller record and makes the account file where they say.
    ::mkdir(rig.io.dir.file("pcb").c_str(), 0755);
    ::mkdir(rig.io.dir.file("SUB").c_str(), 0755);
    rig.io.dir.write("pcb/pcboard.sys", fakes::make_sys_record(Caller{}).bytes());
    rig.io.keyboard.type("q\r");
    rig.run();
    EXPECT_TRUE(rig.io.dir.exists("SUB/PLAYERS.DAT"));
    EXPECT_EQ(rig.io.dir.read("pcb/pcboard.sys").substr(0, 2), "-1");
  }
}

TEST(StartUp, TheDatPathIsFormedBeforeTrailingBlanksGo) {
  DoorRig rig;
  rig.io.dir.write("door.cfg", "NONE  \r\nPCBOARD.SYS   \r\nX\r\nPLAYERS.DAT\r\n");
  door::DoorConfig items(rig.io.files, "DOOR.CFG");
  EXPECT_EQ(items.port(), "NONE");
  EXPECT_EQ(items.sys_path(), "PCBOARD.SYS");
  EXPECT_EQ(items.dat_path(), "PCBOARD.SYSDAT");
}

TEST(StartUp, PcboardDatGivesItsSpeedLineOnlyAfterALayoutInSync) {
  DoorRig rig;
  rig.write_dat("NONE", "38400");
  door::PcboardDat dat = door::read_pcboard_dat(rig.io.files, "PCBOARD.DAT");
  EXPECT_EQ(dat.layout, "NONE");
  EXPECT_EQ(dat.dte_speed, "38400");

  // Out of sync and the file ends there: the layout is what fails, not the missing line.
  std::string short_dat = "PCBOARD DATA\r\n";
  for (int line = 2; line <= 43; ++line) short_dat += "x\r\n";
  rig.io.dir.write("PCBOARD.DAT", short_dat + "COM3\r\n");
  dat = door::read_pcboard_dat(rig.io.files, "PCBOARD.DAT");
  EXPECT_EQ(dat.layout, "COM3");
  EXPECT_EQ(dat.dte_speed, "");
  rig.io.dir.write("PCBOARD.DAT", short_dat + "COM1\r\n");
  EXPECT_THROW(door::read_pcboard_dat(rig.io.files, "PCBOARD.DAT"), platform::RuntimeFailure);
}

TEST(StartUp, TimeLimitCountsFromLogonAcrossMidnightWithExtraMinutes) {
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
    DoorRig rig;
    Caller caller;
    caller.logon = c.logon;
    caller.extra_1 = c.extra_1;
    caller.extra_2 = c.extra_2;
    rig.write_caller(caller);
    rig.io.clock.set(c.now);
    rig.io.keyboard.type("q\r");
    auto visit = rig.run();
    EXPECT_NEAR(visit->terminal().timers().door_time_limit(), c.limit, 1e-3) << c.logon << " " << c.now;
  }
}

TEST(StartUp, TimeFieldsWrittenInTheOldBinaryFormatAreUnderstood) {
  DoorRig rig;
  Caller caller;
  rig.write_caller(caller);
  std::string bytes = rig.io.dir.read("PCBOARD.SYS");
  // 3600 and 43200 in Microsoft Binary Format.
  bytes.replace(72, 4, std::string("\x00\xc0\x28\x90", 4));
  bytes.replace(76, 4, std::string("\x00\x00\x61\x8c", 4));
  rig.io.dir.write("PCBOARD.SYS", bytes);
  rig.io.keyboard.type("q\r");
  auto visit = rig.run();
  EXPECT_NEAR(visit->terminal().timers().door_time_limit(), 3600 - 120, 1e-3);
}

TEST(StartUp, AnsiAndDisplayFlagsComeFromTheRecord) {
  DoorRig rig;
  Caller caller;
  caller.ansi = " 0";
  caller.display = " 0";
  rig.write_caller(caller);
  rig.io.keyboard.type("q\r");
  auto visit = rig.run();
  EXPECT_FALSE(visit->terminal().display_on());
  EXPECT_TRUE(visit->terminal().current_colour().empty());
}

TEST(Leaving, PcboardSysIsWrittenBackWithOnlyTheDisplayFlagChanged) {
  DoorRig rig;
  const std::string before = rig.io.dir.read("PCBOARD.SYS");
  rig.io.dir.write("PCBOARD.SYS", before + "second record stays");
  rig.io.keyboard.press(platform::scan_f9);  // display off
  rig.io.keyboard.type("q\r");
  rig.run();
  const std::string after = rig.io.dir.read("PCBOARD.SYS");
  EXPECT_EQ(after.substr(0, 2), " 0");
  EXPECT_EQ(after.substr(2, 126), before.substr(2, 126));
  EXPECT_EQ(after.substr(128), "second record stays");
}

TEST(Leaving, BothPausesEndAcrossMidnight) {
  DoorRig rig;
  rig.io.clock.set(86400 - 1.5);
  Caller caller;
  caller.logon = 86400 - 2;
  rig.write_caller(caller);
  rig.io.keyboard.type("q\r");
  rig.run();
  EXPECT_LT(rig.io.clock.seconds_since_midnight(), 10);
}

}  // namespace
