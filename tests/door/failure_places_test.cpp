// Where a failure happened, as the report and the log give it: each step of the
// visit its own number; and what the sysop reads after the door has gone, with the
// exit status of each way a visit ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <functional>

#include "door/door_rig.h"

namespace {

using fakes::Caller;
using fakes::DoorRig;
using platform::DiskCall;

Caller remote_caller() {
  Caller caller;
  caller.speed = "2400";
  return caller;
}

void make_remote(DoorRig& rig) {
  rig.write_config("COM1");
  rig.write_caller(remote_caller());
}

void remove_file(DoorRig& rig, const std::string& name) {
  ::unlink(rig.io.dir.file(name).c_str());
}

// JOHN Doe's record past the first 450 bytes, as a returning player.
void returning_player_past_450_bytes(DoorRig& rig) {
  std::string records;
  for (int i = 0; i < 11; ++i) records += fakes::account_record("BROKE " + std::to_string(i), 0);
  records += fakes::account_record("JOHN Doe", 500);
  rig.io.dir.write("PLAYERS.DAT", records);
}

struct PlaceCase {
  const char* what;
  std::function<void(DoorRig&)> arrange;
  int code;
  int location;
  std::string command = "DOOR.CFG";
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << c.what;
}

class FailurePlace : public testing::TestWithParam<PlaceCase> {};

TEST_P(FailurePlace, IsTheStepOfTheVisit) {
  const PlaceCase& c = GetParam();
  DoorRig rig;
  c.arrange(rig);
  auto visit = rig.run(c.command);
  const std::string error = "Error  " + std::to_string(c.code) + " in line  " + std::to_string(c.location);
  EXPECT_NE(rig.screen().find(error + "\n"), std::string::npos) << rig.screen();
  EXPECT_NE(rig.error_log().find(" ERROR  " + std::to_string(c.code) + "  AT LINE  " +
                                 std::to_string(c.location) + "  ON "),
            std::string::npos)
      << rig.error_log();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FailurePlace,
    testing::Values(
        PlaceCase{"configuration", [](DoorRig&) {}, 53, 20, "MISSING.CFG"},
        PlaceCase{"caller_record", [](DoorRig& rig) { remove_file(rig, "PCBOARD.SYS"); }, 53, 30},
        PlaceCase{"system_file",
                  [](DoorRig& rig) {
                    make_remote(rig);
                    remove_file(rig, "PCBOARD.DAT");
                  },
                  53, 50},
        PlaceCase{"line",
                  [](DoorRig& rig) {
                    make_remote(rig);
                    rig.machine.open_line = [](const std::string&,
                                               const std::string&) -> std::unique_ptr<platform::SerialLine> {
                      throw platform::RuntimeFailure(platform::failure_device_unavailable, "no such port");
                    };
                  },
                  68, 60},
        PlaceCase{"account_path",
                  [](DoorRig& rig) { rig.io.dir.write("door.cfg", "NONE\r\nPCBOARD.SYS\r\nX\r\n"); }, 62, 80},
        PlaceCase{"account_folder_missing",
                  [](DoorRig& rig) { rig.write_config("NONE", "NOWHERE/PLAYERS.DAT"); }, 53, 90},
        PlaceCase{"account_file_read_only",
                  [](DoorRig& rig) {
                    rig.io.dir.write("PLAYERS.DAT", "");
                    rig.fail(DiskCall::open_records, "PLAYERS.DAT", EACCES);
                  },
                  70, 90},
        PlaceCase{"opening_screen", [](DoorRig& rig) { remove_file(rig, "OPENSCR"); }, 53, 110},
        PlaceCase{"play",
                  [](DoorRig& rig) {
                    make_remote(rig);
                    rig.io.line.type("d\r10\r");
                    rig.io.line.fail_sends(1000000, 40);
                  },
                  57, 120},
        PlaceCase{"help_screen",
                  [](DoorRig& rig) {
                    remove_file(rig, "DICEY.HLP");
                    rig.io.keyboard.type("?\r");
                  },
                  53, 130},
        PlaceCase{"information_screen",
                  [](DoorRig& rig) {
                    remove_file(rig, "DICEY.INF");
                    rig.io.keyboard.type("o\r");
                  },
                  53, 140},
        PlaceCase{"saving",
                  [](DoorRig& rig) {
                    returning_player_past_450_bytes(rig);
                    rig.fail(DiskCall::write_records, "PLAYERS.DAT", EFBIG);
                    rig.io.keyboard.type("q\r");
                  },
                  61, 160},
        PlaceCase{"high_rollers",
                  [](DoorRig& rig) {
                    rig.fail(DiskCall::commit, "hicard.scr", EISDIR);
                    rig.io.keyboard.type("q\r");
                  },
                  64, 170},
        PlaceCase{"caller_record_back",
                  [](DoorRig& rig) {
                    rig.fail(DiskCall::write_at, "PCBOARD.SYS", EACCES);
                    rig.io.keyboard.type("q\r");
                  },
                  70, 190}),
    [](const testing::TestParamInfo<PlaceCase>& param) { return param.param.what; });

TEST(SysopReport, TellsTheFailureAgainWithTheFileAndTheSystemsReason) {
  DoorRig rig;
  remove_file(rig, "OPENSCR");
  auto visit = rig.run();
  EXPECT_EQ(visit->exit_status(), door::exit_failed);
  EXPECT_EQ(visit->sysop_report(),
            "File not found\n"
            "Please notify SYSOP: Pgm failure in DICEY\n"
            "Error  53 in line  110 (opening screen): open OPENSCR.: No such file or directory\n");
}

TEST(SysopReport, NamesTheFailuresThatFollowedUnreported) {
  DoorRig rig;
  remove_file(rig, "OPENSCR");
  rig.fail(DiskCall::commit, "hicard.scr", EISDIR);
  auto visit = rig.run();
  const std::string report = visit->sysop_report();
  EXPECT_NE(report.find("\nThen, not reported: Error  64 in line  170 (high rollers list): "),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("hicard.scr"), std::string::npos) << report;
}

TEST(ExitStatus, ByTheWayTheVisitEnded) {
  {
    DoorRig rig;
    rig.io.keyboard.type("q\r");
    auto visit = rig.run();
    EXPECT_EQ(visit->exit_status(), door::exit_left);
    EXPECT_EQ(visit->sysop_report(), "");
  }
  {
    DoorRig rig;
    make_remote(rig);
    rig.io.line.drop_carrier_after(5);
    auto visit = rig.run();
    EXPECT_NE(rig.screen().find("No Carrier"), std::string::npos);
    EXPECT_EQ(visit->exit_status(), door::exit_left);
    EXPECT_EQ(visit->sysop_report(), "");
  }
  {
    DoorRig rig;
    make_remote(rig);
    rig.write_config("NONE");
    auto visit = rig.run();
    EXPECT_EQ(visit->exit_status(), door::exit_port_refused);
    EXPECT_EQ(visit->sysop_report(), "Invalid Communications port [NONE] specified\n");
  }
}

}  // namespace
