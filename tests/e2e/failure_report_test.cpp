// The real door when a visit cannot go on: a local caller with no console turned away
// at once, the failure told again on the standard error once the console is gone, a
// full disk for a new player, and the exit status of each ending.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>

#include "e2e/door_process.h"

namespace {

const std::string prompt = "Select Bet  or  (?)  > ";
const std::vector<std::string> remote_caller{"--speed", "2400", "--name", "JANE ROE", "--first", "JANE"};

// A caller on one end of a socket pair, the door on the other.
struct SocketVisit {
  e2e::DoorProcess door{remote_caller};
  int caller = -1;

  void start() {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    caller = pair[0];
    door.start(pair[1]);
    ::close(pair[1]);
  }
  ~SocketVisit() {
    if (caller >= 0) ::close(caller);
  }
};

TEST(NoConsole, ALocalCallerWithoutATerminalIsTurnedAwayAtOnce) {
  e2e::DoorProcess door{{}};  // a local sysop visit, its output into /dev/null
  door.capture_stderr();
  const auto started = std::chrono::steady_clock::now();
  door.start(-1, "");
  ASSERT_TRUE(door.wait_exit(5));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  EXPECT_EQ(door.exit_status(), 1);
  const std::string report = door.stderr_text();
  EXPECT_NE(report.find("Error  68 in line  40 (sysop's console): "), std::string::npos) << report;
  EXPECT_NE(door.dir().read("DOORPCH.ERR").find(" ERROR  68  AT LINE  40  ON "), std::string::npos);
  EXPECT_FALSE(door.dir().exists("PLAYERS.DAT"));
}

TEST(NoConsole, ATerminalOfAnUnknownKindIsNoConsole) {
  e2e::DoorProcess door{{}};
  int master = -1;
  int slave = -1;
  winsize size{25, 80, 0, 0};
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
  door.start_on_console(slave, "no-such-terminal");
  const std::string seen = door.read_until(master, "(sysop's console)", 5);
  EXPECT_NE(seen.find("Error  68 in line  40 (sysop's console)"), std::string::npos) << seen;
  ASSERT_TRUE(door.drain_until_exit(master, 5));
  EXPECT_EQ(door.exit_status(), 1);
  ::close(slave);
  ::close(master);
}

TEST(NoArguments, TheDoorFailsAsAnyMissingConfigurationThenSaysHowToStartIt) {
  e2e::DoorProcess door{{}};
  door.set_arguments({});
  door.capture_stderr();
  door.start(-1, "");
  ASSERT_TRUE(door.wait_exit(10));
  EXPECT_EQ(door.exit_status(), 2);
  const std::string report = door.stderr_text();
  EXPECT_NE(report.find("Error  64 in line "), std::string::npos) << report;
  EXPECT_NE(report.find("start it through dicey-launch (see dicey-launch --help), or as: dicey DOOR.CFG "
                        "[/NETWORK]\n"),
            std::string::npos)
      << report;
  EXPECT_EQ(door.dir().read("DOORPCH.ERR").substr(0, 20), " ERROR  64  AT LINE ");
  EXPECT_FALSE(door.dir().exists("PLAYERS.DAT"));
}

// TERM=dumb is a terminal curses knows but cannot draw a screen on: the caller at it
// would see none of the game.
TEST(NoConsole, ATerminalThatCannotMoveTheCursorIsNoConsole) {
  e2e::DoorProcess door{{}};
  int master = -1;
  int slave = -1;
  winsize size{25, 80, 0, 0};
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
  door.start_on_console(slave, "dumb");
  const std::string seen = door.read_until(master, "(sysop's console)", 5);
  EXPECT_NE(seen.find("Error  68 in line  40 (sysop's console)"), std::string::npos) << seen;
  ASSERT_TRUE(door.drain_until_exit(master, 5));
  EXPECT_EQ(door.exit_status(), 1);
  EXPECT_FALSE(door.dir().exists("PLAYERS.DAT"));
  ::close(slave);
  ::close(master);
}

TEST(StandardError, HoldsTheReportWithTheFileAndTheReason) {
  SocketVisit visit;
  ::unlink(visit.door.dir().file("OPENSCR.").c_str());
  visit.door.capture_stderr();
  visit.start();
  EXPECT_NE(visit.door.read_until(visit.caller, "table...").find("Error  53 in line  110"),
            std::string::npos);
  ASSERT_TRUE(visit.door.wait_exit());
  EXPECT_EQ(visit.door.exit_status(), 1);
  EXPECT_EQ(visit.door.stderr_text(),
            "File not found\n"
            "Please notify SYSOP: Pgm failure in DICEY\n"
            "Error  53 in line  110 (opening screen): open OPENSCR.: No such file or directory\n");
}

TEST(FullDisk, ANewPlayersRecordThatCannotBeWrittenIsNeverSaved) {
  SocketVisit visit;
  std::string players;
  for (int i = 0; i < 10; ++i) {
    std::string name = "BROKE " + std::to_string(i);
    name.resize(25, ' ');
    players += name + std::string(4, '\0') + "01-02-1996      ";  // a wallet of 0
  }
  visit.door.dir().write("PLAYERS.DAT", players);
  std::string sys = visit.door.dir().read("PCBOARD.SYS");
  sys.replace(0, 2, "xx");  // neither on nor off: the write-back makes it " 0"
  visit.door.dir().write("PCBOARD.SYS", sys);
  visit.door.capture_stderr();
  visit.door.limit_file_size(400);  // the new record would start at byte 450
  visit.start();
  EXPECT_NE(visit.door.read_until(visit.caller, "table...").find("Leaving The DICEY table..."),
            std::string::npos);
  ASSERT_TRUE(visit.door.wait_exit());
  EXPECT_EQ(visit.door.exit_status(), 1);
  EXPECT_NE(
      visit.door.stderr_text().find("Error  61 in line  100 (finding or creating the caller's record): "),
      std::string::npos);
  EXPECT_NE(visit.door.dir().read("DOORPCH.ERR").find("DICEY ERROR  61  AT LINE  100  ON "),
            std::string::npos);
  EXPECT_EQ(visit.door.dir().read("PLAYERS.DAT"), players);
  EXPECT_EQ(visit.door.dir().read("PCBOARD.SYS").substr(0, 2), " 0");
}

TEST(FullDisk, AReportOnAStandardErrorPastTheSizeLimitDoesNotEndTheDoorBySignal) {
  SocketVisit visit;
  ::unlink(visit.door.dir().file("OPENSCR.").c_str());
  visit.door.keep_stderr_in("door.err");
  // Room for the account record and the log lines, not for the whole report.
  visit.door.limit_file_size(100);
  visit.start();
  visit.door.read_until(visit.caller, "table...");
  ASSERT_TRUE(visit.door.wait_exit());
  EXPECT_EQ(visit.door.exit_status(), 1);
  EXPECT_EQ(visit.door.dir().read("door.err").substr(0, 15), "File not found\n");
}

// The visit log holds one line for the visit, dated by the real clock.
void expect_visit_logged(const e2e::DoorProcess& door, const std::string& ending) {
  const std::string log = door.dir().read("DICEY.LOG");
  const std::regex line(
      "[01][0-9]-[0-3][0-9]-[0-9]{4} [0-2][0-9]:[0-5][0-9]:[0-5][0-9] -        [^\r\n]{42} "
      "[ 0-9]{5} [ 0-9]{13} [ 0-9]{13} " +
      ending + "\r\n");
  EXPECT_TRUE(std::regex_match(log, line)) << log;
}

TEST(ExitStatus, IsNoughtAfterAQuitAndAfterAHangUp) {
  {
    SocketVisit visit;
    visit.door.capture_stderr();
    visit.start();
    visit.door.read_until(visit.caller, prompt);
    visit.door.send(visit.caller, "q\r");
    visit.door.read_until(visit.caller, "table...");
    ASSERT_TRUE(visit.door.wait_exit());
    EXPECT_EQ(visit.door.exit_status(), 0);
    EXPECT_EQ(visit.door.stderr_text(), "");
    expect_visit_logged(visit.door, "quit");
  }
  {
    SocketVisit visit;
    visit.start();
    visit.door.read_until(visit.caller, prompt);
    ::close(visit.caller);
    visit.caller = -1;
    ASSERT_TRUE(visit.door.wait_exit());
    EXPECT_EQ(visit.door.exit_status(), 0);
    expect_visit_logged(visit.door, "carrier");
  }
}

}  // namespace
