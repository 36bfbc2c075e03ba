// How a visit ends after a failure: no record saved that was never found or made,
// each later step of the ending tried once past a second failure, and a local caller
// turned away at once when there is no console to play at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <utility>

#include "door/door_rig.h"
#include "platform/files/record_file.h"

namespace {

using fakes::Caller;
using fakes::DoorRig;
using platform::DiskCall;

// Records of players who do not appear on the high rollers list.
std::string broke_players(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += fakes::account_record("BROKE " + std::to_string(i), 0);
  return bytes;
}

// A display flag that is neither on nor off, so the write-back shows as " 0".
Caller caller_checking_write_back(const std::string& speed = "LOCA") {
  Caller caller;
  caller.display = "xx";
  caller.speed = speed;
  return caller;
}

bool written_back(const DoorRig& rig) {
  return rig.io.dir.read("PCBOARD.SYS").substr(0, 2) == " 0";
}

void expect_one_log_line(const DoorRig& rig, int code, int location, const std::string& program = "DICEY") {
  const std::string log = rig.error_log();
  const std::string pattern = program + " ERROR  " + std::to_string(code) + "  AT LINE  " +
                              std::to_string(location) + "  ON 03-15-1997 AT 12:0[0-9]:[0-9][0-9]\r\n";
  EXPECT_TRUE(std::regex_match(log, std::regex(pattern))) << log;
}

TEST(TheCallersRecord, AFullDiskForANewPlayerLeavesNothingToSave) {
  DoorRig rig;
  rig.write_caller(caller_checking_write_back());
  const std::string before = broke_players(10);
  rig.io.dir.write("PLAYERS.DAT", before);
  rig.io.keyboard.type("q\r");
  // The disk takes no byte more, so the new record cannot be made.
  rig.fail(DiskCall::write_records, "PLAYERS.DAT", EFBIG);
  auto visit = rig.run();
  EXPECT_EQ(rig.io.dir.read("PLAYERS.DAT"), before);
  EXPECT_NE(rig.screen().find("Please notify SYSOP: Pgm failure in DICEY\nError  61 in line  100"),
            std::string::npos)
      << rig.screen();
  EXPECT_NE(rig.screen().find("Leaving The DICEY table..."), std::string::npos);
  EXPECT_TRUE(written_back(rig));
  expect_one_log_line(rig, 61, 100);
  EXPECT_EQ(visit->exit_status(), door::exit_failed);
}

TEST(TheCallersRecord, AnAccountFileLockedPastTheWaitLeavesNothingToSave) {
  DoorRig rig;
  rig.write_caller(caller_checking_write_back());
  const std::string before = fakes::account_record("ANN Lee", 500);
  rig.io.dir.write("PLAYERS.DAT", before);
  rig.machine.account_lock_wait = platform::LockWait{std::chrono::milliseconds(0)};
  rig.io.keyboard.type("q\r");
  // Another program holds the file for longer than the door waits.
  platform::RecordFile other(rig.io.dir.file("PLAYERS.DAT"));
  const platform::FileLock held = other.lock(platform::LockKind::exclusive, {});
  auto visit = rig.run();
  EXPECT_EQ(rig.io.dir.read("PLAYERS.DAT"), before);
  EXPECT_NE(rig.screen().find(
                "Permission denied\nPlease notify SYSOP: Pgm failure in DICEY\nError  70 in line  100"),
            std::string::npos)
      << rig.screen();
  EXPECT_TRUE(written_back(rig));
  expect_one_log_line(rig, 70, 100);
}

// The first failure is the missing opening screen; a second one strikes in the ending.
struct SecondFailure {
  const char* what;
  std::function<void(DoorRig&)> arrange;
  bool saved;
  bool listed;
  bool written_back;
};

void PrintTo(const SecondFailure& c, std::ostream* os) {
  *os << c.what;
}

class AfterTheReport : public testing::TestWithParam<SecondFailure> {};

TEST_P(AfterTheReport, EveryOtherStepOfTheEndingIsStillTried) {
  const SecondFailure& c = GetParam();
  DoorRig rig;
  rig.write_config("COM1");
  rig.write_caller(caller_checking_write_back("2400"));
  ::unlink(rig.io.dir.file("OPENSCR").c_str());
  // A returning player, whose record lies past the first 450 bytes.
  rig.io.dir.write("PLAYERS.DAT", broke_players(11) + fakes::account_record("JOHN Doe", 1234));
  c.arrange(rig);
  auto visit = rig.run();

  const std::string report = visit->sysop_report();
  const auto later = report.find("Then, not reported: ");
  EXPECT_NE(later, std::string::npos) << report;
  EXPECT_EQ(report.find("Then, not reported: ", later + 1), std::string::npos) << report;
  expect_one_log_line(rig, 53, 110);
  EXPECT_EQ(rig.io.dir.read("PLAYERS.DAT").substr(11 * 45 + 29, 10) == "03-15-1997", c.saved);
  const bool listed = std::filesystem::is_regular_file(rig.io.dir.file("hicard.scr")) &&
                      rig.io.dir.read("hicard.scr").find("JOHN Doe") != std::string::npos;
  EXPECT_EQ(listed, c.listed);
  EXPECT_EQ(written_back(rig), c.written_back);
  EXPECT_NE(rig.sent().find("Leaving The DICEY table..."), std::string::npos);
  EXPECT_TRUE(rig.io.line.closed);
  EXPECT_EQ(rig.io.line.mcr & 1, 1);
  EXPECT_EQ(visit->exit_status(), door::exit_failed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AfterTheReport,
    testing::Values(SecondFailure{"save_on_a_full_disk",
                                  [](DoorRig& rig) {
                                    rig.fail(DiskCall::write_records, "PLAYERS.DAT", EFBIG);
                                  },
                                  false, true, true},
                    SecondFailure{"high_rollers_screen_is_a_folder",
                                  [](DoorRig& rig) { rig.fail(DiskCall::commit, "hicard.scr", EISDIR); },
                                  true, false, true},
                    SecondFailure{"read_only_caller_record",
                                  [](DoorRig& rig) { rig.fail(DiskCall::write_at, "PCBOARD.SYS", EACCES); },
                                  true, true, false}),
    [](const testing::TestParamInfo<SecondFailure>& param) { return param.param.what; });

TEST(FailureInTheLeaving, IsReportedAndTheLeavingStartsAgain) {
  DoorRig rig;
  rig.fail(DiskCall::commit, "hicard.scr", EISDIR);
  rig.io.keyboard.type("q\r");
  auto visit = rig.run();
  const std::string screen = rig.screen();
  EXPECT_NE(screen.find("Please notify SYSOP: Pgm failure in DICEY\nError "), std::string::npos) << screen;
  EXPECT_NE(screen.find(" in line  170\n"), std::string::npos) << screen;
  // The second leaving meets the same screen and goes on past it; the sysop's report
  // names that failure once, not again as one that went unreported.
  EXPECT_NE(screen.find("Leaving The DICEY table..."), std::string::npos);
  const std::string report = visit->sysop_report();
  EXPECT_NE(report.find("Error  64 in line  170 (high rollers list): "), std::string::npos) << report;
  EXPECT_EQ(report.find("Then, not reported:"), std::string::npos) << report;
  EXPECT_EQ(visit->exit_status(), door::exit_failed);
  EXPECT_NE(rig.error_log().find(" AT LINE  170  ON "), std::string::npos);
  EXPECT_EQ(rig.io.dir.read("PLAYERS.DAT").size(), 45u);
}

TEST(NoConsole, ALocalCallerIsTurnedAwayAtOnce) {
  DoorRig rig;
  rig.machine.has_console = false;
  rig.write_caller(caller_checking_write_back());
  rig.io.keyboard.type("q\r");
  const double start = rig.io.clock.seconds_since_midnight();
  auto visit = rig.run();
  EXPECT_LT(rig.io.clock.seconds_since_midnight() - start, 0.5);          // no pauses nobody sees
  expect_one_log_line(rig, 68, 40, "");                                   // before the program has its name
  EXPECT_EQ(rig.screen().find("Home of DICEY DOOR"), std::string::npos);  // the visit never started
  EXPECT_FALSE(rig.io.dir.exists("PLAYERS.DAT"));
  EXPECT_EQ(visit->exit_status(), door::exit_failed);
  EXPECT_NE(visit->sysop_report().find("Error  68 in line  40 (sysop's console): "), std::string::npos)
      << visit->sysop_report();
}

TEST(NoConsole, ARemoteCallerStillPlays) {
  DoorRig rig;
  rig.machine.has_console = false;
  rig.write_config("COM1");
  rig.write_caller(caller_checking_write_back("2400"));
  rig.io.line.type("q\r");
  const double start = rig.io.clock.seconds_since_midnight();
  auto visit = rig.run();
  EXPECT_NE(rig.sent().find("Leaving The DICEY table..."), std::string::npos);
  EXPECT_GE(rig.io.clock.seconds_since_midnight() - start, 3.5);  // the caller's pauses stay
  EXPECT_EQ(rig.error_log(), "");
  EXPECT_EQ(visit->exit_status(), door::exit_left);
}

}  // namespace

namespace {

// A call of the disk that fails during a visit, and what the sysop and the files show
// for it: the report's line with the system's reason, the one error-log line, and
// what the player file, the high rollers list and the caller record hold after.
struct DiskFaultCase {
  const char* what;
  DiskCall call;
  const char* file;
  int err;
  int code;      // 0: the visit ends as the caller left it
  int location;  // of the report and the log
  const char* report;
  bool saved;
  bool listed;
  bool written_back;
  std::string program = "DICEY";  // empty before the visit has its name
  // A fault set as well, for a failure that strikes while another is being told.
  std::optional<std::pair<DiskCall, const char*>> also = std::nullopt;
};

void PrintTo(const DiskFaultCase& c, std::ostream* os) {
  *os << c.what;
}

class DiskFaultInAVisit : public testing::TestWithParam<DiskFaultCase> {};

TEST_P(DiskFaultInAVisit, IsReportedLoggedAndLeavesTheFilesAsStated) {
  const DiskFaultCase& c = GetParam();
  DoorRig rig;
  rig.write_caller(caller_checking_write_back());
  rig.io.dir.write("PLAYERS.DAT", fakes::account_record("JOHN Doe", 1234));
  rig.fail(c.call, c.file, c.err);
  if (c.also) rig.fail(c.also->first, c.also->second, EACCES);
  rig.io.keyboard.type("q\r");
  auto visit = rig.run();

  const std::string report = visit->sysop_report();
  EXPECT_NE(report.find(c.report), std::string::npos) << report;
  EXPECT_NE(report.find(std::string(": ") + std::strerror(c.err) + "\n"), std::string::npos) << report;
  if (c.also) {
    EXPECT_EQ(rig.error_log(), "");
    EXPECT_EQ(visit->exit_status(), door::exit_failed);
  } else if (c.code != 0) {
    expect_one_log_line(rig, c.code, c.location, c.program);
    EXPECT_EQ(visit->exit_status(), door::exit_failed);
  } else {
    EXPECT_EQ(rig.error_log(), "");
    EXPECT_EQ(visit->exit_status(), door::exit_left);
  }
  EXPECT_EQ(rig.io.dir.read("PLAYERS.DAT").substr(29, 10) == "03-15-1997", c.saved);
  EXPECT_EQ(rig.io.dir.read("PLAYERS.DAT").size(), 45u);  // no record lost or made twice
  EXPECT_EQ(
      rig.io.dir.exists("hicard.scr") && rig.io.dir.read("hicard.scr").find("JOHN Doe") != std::string::npos,
      c.listed);
  EXPECT_EQ(written_back(rig), c.written_back);
  EXPECT_NE(rig.screen().find("Leaving The " + c.program + " table..."), std::string::npos) << rig.screen();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DiskFaultInAVisit,
    testing::Values(DiskFaultCase{"caller_record_unreadable", DiskCall::read, "PCBOARD.SYS", EIO, 68, 30,
                                  "Error  68 in line  30 (reading PCBOARD.SYS): ", false, false, false, ""},
                    DiskFaultCase{"player_file_another_users", DiskCall::open_records, "PLAYERS.DAT", EACCES,
                                  70, 90, "Error  70 in line  90 (opening the account file): ", false, false,
                                  true},
                    DiskFaultCase{"player_file_on_a_full_disk", DiskCall::open_records, "PLAYERS.DAT", ENOSPC,
                                  61, 90, "Error  61 in line  90 (opening the account file): ", false, false,
                                  true},
                    DiskFaultCase{"opening_screen_another_users", DiskCall::open_text, "OPENSCR", EACCES, 70,
                                  110, "Error  70 in line  110 (opening screen): ", true, true, true},
                    DiskFaultCase{"save_on_a_full_disk", DiskCall::write_records, "PLAYERS.DAT", ENOSPC, 61,
                                  160, "Error  61 in line  160 (", false, true, true},
                    DiskFaultCase{"high_rollers_on_a_read_only_disk", DiskCall::replace, "hicard.scr", EROFS,
                                  70, 170, "Error  70 in line  170 (high rollers list): ", true, false, true},
                    DiskFaultCase{"high_rollers_screen_is_a_folder", DiskCall::commit, "hicard.scr", EISDIR,
                                  64, 170, "Error  64 in line  170 (high rollers list): ", true, false, true},
                    DiskFaultCase{"caller_record_another_users", DiskCall::write_at, "PCBOARD.SYS", EACCES,
                                  70, 190, "Error  70 in line  190 (", true, true, false},
                    DiskFaultCase{"error_log_on_a_full_disk", DiskCall::append, "DOORPCH.ERR", ENOSPC, 61,
                                  220, "Then, not reported: Error  61 in line  220 (error log): ", true, true,
                                  true, "DICEY", std::pair{DiskCall::open_text, "OPENSCR"}},
                    DiskFaultCase{"visit_log_on_a_full_disk", DiskCall::append, "DICEY.LOG", ENOSPC, 0, 0,
                                  "The visit was not logged in DICEY.LOG: ", true, true, true}),
    [](const testing::TestParamInfo<DiskFaultCase>& param) { return param.param.what; });

}  // namespace
