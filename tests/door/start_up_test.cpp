// A local visit from start-up to leaving: the configuration items, PCBoard's caller
// record, the time limit, the opening screen and what leaving writes back. A whole
// local visit, to the byte, is the golden case tests/visits/local_caller_quits.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include "door/door_files.h"
#include "door/door_rig.h"
#include "door/set_up_rules.h"

#include "platform/os/failure.h"

namespace {

using fakes::Caller;
using fakes::DoorRig;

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

// The caller record's graphics flag decides whether the caller gets colour sequences,
// and its display flag whether the sysop's screen shows the game.
// A host's deadline (DICEY_DEADLINE, Unix seconds) cuts the record's time to the second,
// keeping back the door's time to leave; it never lengthens it, and a value that is no
// time leaves the record's.
TEST(StartUp, AHostsDeadlineLimitsTheTimeToTheSecond) {
  constexpr double unix_now = 1790033400.25;
  struct Case {
    std::string deadline;
    double limit;
  };
  for (const Case& c :
       {Case{"1790033600", 200 - 0.25 - door::seconds_kept_before_deadline},
        Case{"1790033405", 5 - 0.25 - door::seconds_kept_before_deadline},
        Case{"1790043400", 3600 - door::seconds_kept_back}, Case{"", 3600 - door::seconds_kept_back},
        Case{"soon", 3600 - door::seconds_kept_back}, Case{"-1790033600", 3600 - door::seconds_kept_back}}) {
    DoorRig rig;
    rig.machine.environment.push_back("DICEY_DEADLINE=" + c.deadline);
    rig.machine.unix_time = [] { return unix_now; };
    double limit = 0;
    rig.machine.time_limit_known = [&](const std::string&, double, double given) { limit = given; };
    rig.io.keyboard.type("q\r");
    rig.run();
    EXPECT_NEAR(limit, c.limit, 1e-3) << c.deadline;
  }
}

// DICEY_USER_KEY: the record that is another key's is not played under this one, and the
// caller is told so; the record's own key plays it; a key the door cannot keep is no key.
TEST(StartUp, ARecordThatIsAnotherUserKeysIsNotPlayed) {
  std::string entry = "K2";
  entry.resize(64, ' ');
  entry += " 0000000001 JOHN Doe                 \r\n";
  const std::string taken = "Another player here has your name; please ask the sysop.";
  struct Case {
    std::string key;
    bool played;
  };
  for (const Case& c : {Case{"K1", false}, Case{"K2", true}, Case{"K1 \x1b[2J", true}}) {
    SCOPED_TRACE(c.key);
    DoorRig rig;
    Caller caller;
    caller.speed = "2400";
    rig.write_caller(caller);
    rig.write_config("COM1");
    rig.io.dir.write("PLAYERS.DAT", fakes::account_record("JOHN Doe", 500));
    rig.io.dir.write("PLAYERS.KEY", entry);
    rig.machine.environment.push_back("DICEY_USER_KEY=" + c.key);
    rig.io.line.type("q\r");
    rig.run();
    const std::string sent = rig.sent();
    EXPECT_EQ(sent.find(taken) == std::string::npos, c.played) << sent;
    EXPECT_EQ(sent.find("In Your Wallet") != std::string::npos, c.played) << sent;
    EXPECT_EQ(rig.io.dir.read("PLAYERS.KEY"), entry);
    if (!c.played) {
      EXPECT_EQ(rig.io.dir.read("PLAYERS.DAT"), fakes::account_record("JOHN Doe", 500));
      EXPECT_NE(rig.io.dir.read("DICEY.LOG").find("name taken\r\n"), std::string::npos);
    }
  }
}

TEST(StartUp, AnsiAndDisplayFlagsComeFromTheRecord) {
  for (const bool on : {true, false}) {
    DoorRig rig;
    Caller caller;
    caller.speed = "2400";
    caller.ansi = on ? "-1" : " 0";
    caller.display = on ? "-1" : " 0";
    rig.write_caller(caller);
    rig.write_config("COM1");
    rig.io.line.type("q\r");
    rig.run();
    const std::string sent = rig.sent();
    EXPECT_NE(sent.find("Welcome to the table"), std::string::npos) << on;
    EXPECT_EQ(sent.find('\x1b') != std::string::npos, on) << sent;
    EXPECT_EQ(rig.screen().find("In Your Wallet") != std::string::npos, on) << rig.screen();
    EXPECT_EQ(rig.io.dir.read("PCBOARD.SYS").substr(0, 2), caller.display);
  }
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
