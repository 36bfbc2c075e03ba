// The failure trap: the report on the screens, the leaving that still saves the
// wallet, the DOORPCH.ERR line, and the rule that a failure is handled only once.
#include <gtest/gtest.h>

#include <cerrno>
#include <regex>

#include "door/door_rig.h"

namespace {

using fakes::DoorRig;

TEST(FailureTrap, AMissingConfigurationFileIsReportedWithNoProgramName) {
  DoorRig rig;
  rig.run("MISSING.CFG");
  const std::string screen = rig.screen();
  EXPECT_NE(screen.find("File not found\nPlease notify SYSOP: Pgm failure in\nError  53 in line "),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("          Leaving The  table..."), std::string::npos);
  const std::string log = rig.io.dir.read("DOORPCH.ERR");
  EXPECT_TRUE(
      std::regex_match(log, std::regex(" ERROR  53  AT LINE  [0-9]+  ON 03-15-1997 AT 12:00:0[0-9]\r\n")))
      << log;
  EXPECT_FALSE(rig.io.dir.exists("PLAYERS.DAT"));
}

// Started by hand with nothing to open, the door still fails and logs as the start-up
// has it; then it says how it is started and ends as a usage error.
TEST(FailureTrap, AnEmptyCommandLineFailsTheSameWayAndSaysHowToStartTheDoor) {
  for (const char* command_line : {"", "   "}) {
    DoorRig rig;
    auto visit = rig.run(command_line);
    EXPECT_NE(rig.screen().find("Please notify SYSOP: Pgm failure in\nError  64 in line "), std::string::npos)
        << rig.screen();
    EXPECT_TRUE(std::regex_match(rig.io.dir.read("DOORPCH.ERR"),
                                 std::regex(" ERROR  64  AT LINE  [0-9]+  ON 03-15-1997 AT [0-9:]{8}\r\n")))
        << command_line;
    EXPECT_EQ(visit->exit_status(), 2);
    // After the console is gone the sysop reads how the door is meant to be started.
    EXPECT_NE(visit->sysop_report().find("start it through dicey-launch (see dicey-launch --help), or as: "
                                         "dicey DOOR.CFG [/NETWORK]\n"),
              std::string::npos)
        << visit->sysop_report();
  }
  DoorRig named;
  named.io.keyboard.type("q\r");
  auto visit = named.run();
  EXPECT_EQ(visit->sysop_report(), "");
  EXPECT_EQ(visit->exit_status(), 0);
}

TEST(FailureTrap, AMissingOpeningScreenStillSavesTheAccount) {
  DoorRig rig;
  ::unlink(rig.io.dir.file("OPENSCR").c_str());
  rig.run();
  const std::string screen = rig.screen();
  EXPECT_NE(screen.find("File not found\nPlease notify SYSOP: Pgm failure in DICEY\nError  53 in line "),
            std::string::npos);
  EXPECT_EQ(rig.io.dir.read("PLAYERS.DAT").size(), 45u);
  EXPECT_TRUE(rig.io.dir.exists("hicard.scr"));
  EXPECT_NE(screen.find("Home of DICEY DOOR"), std::string::npos);
  EXPECT_EQ(rig.io.dir.read("DOORPCH.ERR").substr(0, 17), "DICEY ERROR  53  ");
}

TEST(FailureTrap, AMissingHelpFileEndsTheVisitWithOneLogLine) {
  DoorRig rig;
  ::unlink(rig.io.dir.file("DICEY.HLP").c_str());
  rig.io.keyboard.type("?\r");
  rig.run();
  const std::string screen = rig.screen();
  EXPECT_NE(screen.find("Please notify SYSOP: Pgm failure in DICEY"), std::string::npos);
  EXPECT_NE(screen.find("Leaving The DICEY table..."), std::string::npos);
  const std::string log = rig.io.dir.read("DOORPCH.ERR");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
}

TEST(FailureTrap, AShortCallerRecordIsInputPastEndAndIsNotWrittenBack) {
  DoorRig rig;
  const std::string short_record = rig.io.dir.read("PCBOARD.SYS").substr(0, 100);
  rig.io.dir.write("PCBOARD.SYS", short_record);
  rig.run();
  EXPECT_EQ(rig.io.dir.read("PCBOARD.SYS"), short_record);
  EXPECT_NE(rig.io.dir.read("DOORPCH.ERR").find(" ERROR  62 "), std::string::npos);
}

TEST(FailureTrap, AConfigurationFileWithoutItsFourthItemFails) {
  DoorRig rig;
  rig.io.dir.write("door.cfg", "NONE\r\nPCBOARD.SYS\r\nX\r\n");
  rig.run();
  EXPECT_NE(rig.io.dir.read("DOORPCH.ERR").find(" ERROR  62 "), std::string::npos);
  EXPECT_FALSE(rig.io.dir.exists("PLAYERS.DAT"));
}

TEST(FailureTrap, AnAccountFileInAMissingDirectoryIsReported) {
  DoorRig rig;
  rig.write_config("NONE", "NOWHERE/PLAYERS.DAT");
  rig.run();
  const std::string log = rig.io.dir.read("DOORPCH.ERR");
  EXPECT_NE(log.find("DICEY ERROR  53 "), std::string::npos) << log;
}

TEST(FailureTrap, AFailureDuringTheReportsLeavingIsNotReportedAgain) {
  DoorRig rig;
  ::unlink(rig.io.dir.file("OPENSCR").c_str());
  // The high rollers screen cannot be replaced: a second failure, inside the leaving
  // that the first report started.
  rig.fail(platform::DiskCall::commit, "hicard.scr", EISDIR);
  const std::string record = rig.io.dir.read("PCBOARD.SYS");
  rig.run();
  // Only the first failure is reported and logged; the leaving still goes on to its end.
  const std::string log = rig.io.dir.read("DOORPCH.ERR");
  EXPECT_EQ(log.substr(0, 17), "DICEY ERROR  53  ");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
  const std::string screen = rig.screen();
  EXPECT_EQ(screen.find("Please notify SYSOP"), screen.rfind("Please notify SYSOP"));
  EXPECT_NE(screen.find("Leaving The DICEY table..."), std::string::npos);
  EXPECT_EQ(rig.io.dir.read("PCBOARD.SYS"), record);
  EXPECT_EQ(rig.io.dir.read("PLAYERS.DAT").size(), 45u);
}

}  // namespace
