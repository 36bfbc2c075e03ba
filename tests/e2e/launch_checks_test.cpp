// What dicey-launch checks before any door starts, and what it refuses: a node already
// in use, a node folder or file planted as a symbolic link, a home without the screens
// or one the door's user cannot write, a node number out of range; --check showing a
// visit without starting one; hostile names kept out of the shared files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/launched_door.h"
#include "platform/os/unique_fd.h"
#include "support/sockets.h"

namespace {

namespace fs = std::filesystem;
using platform::UniqueFd;

const std::string prompt = "Select Bet  or  (?)  > ";
const std::string leaving = "Leaving The DICEY table...";

std::string door32(const std::string& name, const std::string& node = "1") {
  return "2\r\n5\r\n38400\r\nTest BBS\r\n1\r\n" + name + "\r\n\r\n20\r\n30\r\n1\r\n" + node + "\r\n";
}

struct Line {
  UniqueFd caller;
  UniqueFd door;
  Line() {
    int pair[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    caller.reset(pair[0]);
    door.reset(pair[1]);
  }
};

// A launch that must be refused before any door starts: its exit status and words.
struct Refused {
  int status;
  std::string errors;
};
Refused refused(const std::vector<std::string>& args, const e2e::LaunchedDoor::Setup& setup = {}) {
  e2e::LaunchedDoor launch;
  launch.start(args, setup);
  const int status = launch.wait_exit(10);
  EXPECT_EQ(launch.door_pid(), 0);
  return {status, launch.errors()};
}

bool says(const std::string& text, const std::string& words) {
  return text.find(words) != std::string::npos;
}

TEST(LaunchChecks, ANodeInUseIsRefusedAndTheVisitOnItGoesOn) {
  e2e::DoorHome home;
  home.dir().write("DOOR32.SYS", door32("Ann Able"));
  fs::create_directory(home.dir().file("second"));
  home.dir().write("second/DOOR32.SYS", door32("Ben Baker"));
  Line line;
  e2e::LaunchedDoor first;
  first.start({"--home", home.path(), home.dir().file("DOOR32.SYS")}, {line.door.get()});
  line.door.reset();
  e2e::read_until(line.caller.get(), prompt);
  const std::string record = home.dir().read("node1/PCBOARD.SYS");

  for (const bool check : {false, true}) {
    std::vector<std::string> args{"--home", home.path(), "--node", "1", home.dir().file("second/DOOR32.SYS")};
    if (check) args.insert(args.begin(), "--check");
    const Refused second = refused(args);
    EXPECT_EQ(second.status, 1) << check;
    EXPECT_TRUE(says(second.errors, "node 1 is in use")) << second.errors;
  }
  EXPECT_EQ(home.dir().read("node1/PCBOARD.SYS"), record);  // nothing of the first touched

  e2e::send(line.caller.get(), "q\r");
  e2e::read_until(line.caller.get(), leaving);
  EXPECT_EQ(first.wait_exit(), 0) << first.errors();
  EXPECT_FALSE(home.dir().exists("DOORPCH.ERR"));
  EXPECT_FALSE(home.dir().exists("node1"));
}

// Whether `pid` still runs: a zombie nobody has reaped yet holds nothing open.
bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto end_of_name = line.rfind(')');
  return end_of_name != std::string::npos && end_of_name + 2 < line.size() && line[end_of_name + 2] != 'Z';
}

// The door, not only its launcher, holds the node: a host that kills the launcher
// outright cannot have a second door start on the node while the first one lives.
TEST(LaunchChecks, ANodeStaysInUseWhileTheDoorOfAKilledLauncherLives) {
  e2e::DoorHome home;
  home.dir().write("DOOR32.SYS", door32("Ann Able", "90"));
  fs::create_directory(home.dir().file("second"));
  home.dir().write("second/DOOR32.SYS", door32("Ben Baker", "90"));
  Line line;
  e2e::LaunchedDoor first;
  first.start({"--home", home.path(), home.dir().file("DOOR32.SYS")}, {line.door.get()});
  line.door.reset();
  e2e::read_until(line.caller.get(), prompt);
  const pid_t door = first.door_pid();
  ASSERT_GT(door, 0);
  // Stopped, the orphaned door cannot act on being asked to end until it is let go on.
  ASSERT_EQ(::kill(door, SIGSTOP), 0);
  ASSERT_EQ(::kill(first.pid(), SIGKILL), 0);
  EXPECT_EQ(first.wait_exit(), 128 + SIGKILL);

  const Refused second = refused({"--home", home.path(), home.dir().file("second/DOOR32.SYS")});
  EXPECT_EQ(second.status, 1);
  EXPECT_TRUE(says(second.errors, "node 90 is in use")) << second.errors;

  ASSERT_EQ(::kill(door, SIGCONT), 0);
  e2e::read_until(line.caller.get(), leaving);
  // Once the door has gone, so has its hold on the node: the next launch plays there and
  // leaves no folder behind.
  for (int tries = 0; tries < 200 && running(door); ++tries) ::poll(nullptr, 0, 50);
  ASSERT_FALSE(running(door));
  Line next;
  e2e::LaunchedDoor third;
  third.start({"--home", home.path(), home.dir().file("second/DOOR32.SYS")}, {next.door.get()});
  next.door.reset();
  e2e::read_until(next.caller.get(), prompt);
  e2e::send(next.caller.get(), "q\r");
  e2e::read_until(next.caller.get(), leaving);
  EXPECT_EQ(third.wait_exit(), 0) << third.errors();
  EXPECT_FALSE(home.dir().exists("node90"));
}

// The plain service starts a launch per connection, and two may race for one node:
// whichever wins, and however the other fares, no node folder stays behind.
TEST(LaunchChecks, LaunchesRacingForANodeLeaveNoFolder) {
  e2e::DoorHome home;
  constexpr int nodes = 12;
  for (int node = 1; node <= nodes; ++node)
    home.dir().write("DOOR32.SYS." + std::to_string(node), door32("Ann Able", std::to_string(node)));
  for (int round = 0; round < 2; ++round) {
    std::vector<std::unique_ptr<e2e::LaunchedDoor>> launches;
    for (int node = 1; node <= nodes; ++node) {
      for (int twin = 0; twin < 2; ++twin) {
        Line line;
        launches.push_back(std::make_unique<e2e::LaunchedDoor>());
        launches.back()->start({"--home", home.path(), "--type", "door32",
                                home.dir().file("DOOR32.SYS." + std::to_string(node))},
                               {line.door.get()});
        // The caller hangs up at once.
      }
    }
    for (const auto& launch : launches) EXPECT_NE(launch->wait_exit(), -1);
    for (int node = 1; node <= nodes; ++node)
      EXPECT_FALSE(home.dir().exists("node" + std::to_string(node))) << node << " in round " << round;
  }
}

TEST(LaunchChecks, NoSymbolicLinkIsFollowedForTheNodeOrItsFiles) {
  e2e::DoorHome home;
  home.dir().write("DOOR32.SYS", door32("Ann Able"));
  fs::create_directory(home.dir().file("elsewhere"));
  ::chmod(home.dir().file("elsewhere").c_str(), 0755);
  home.dir().write("elsewhere/PCBOARD.SYS", "the sysop's own");
  fs::create_directory_symlink(home.dir().file("elsewhere"), home.dir().file("node1"));
  fs::create_directory(home.dir().file("node2"));
  fs::create_symlink(home.dir().file("elsewhere/PCBOARD.SYS"), home.dir().file("node2/PCBOARD.SYS"));
  fs::create_directory(home.dir().file("node3"));
  fs::create_symlink(home.dir().file("elsewhere/PCBOARD.SYS"), home.dir().file("node3/launch.lock"));

  for (const char* node : {"1", "2", "3"}) {
    for (const bool check : {false, true}) {
      SCOPED_TRACE(std::string(node) + (check ? " --check" : ""));
      std::vector<std::string> args{"--home", home.path(), "--node", node, home.dir().file("DOOR32.SYS")};
      if (check) args.insert(args.begin(), "--check");
      const Refused launch = refused(args);
      EXPECT_EQ(launch.status, 1);
      EXPECT_TRUE(says(launch.errors, "symbolic link")) << launch.errors;
    }
  }
  struct stat st {};
  ASSERT_EQ(::stat(home.dir().file("elsewhere").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_EQ(home.dir().read("elsewhere/PCBOARD.SYS"), "the sysop's own");
  EXPECT_TRUE(fs::is_symlink(home.dir().file("node1")));
  EXPECT_FALSE(home.dir().exists("PLAYERS.DAT"));
}

TEST(LaunchChecks, CheckShowsTheVisitAndStartsNoDoor) {
  e2e::DoorHome home;
  home.dir().write("caller.txt", door32("Jane Roe", "4"));
  Line line;  // the host's end of the caller's connection, on the handle the file names
  e2e::LaunchedDoor check;
  check.start({"--check", "--type", "door32", "--home", home.path(), home.dir().file("caller.txt")},
              {line.door.get()});
  EXPECT_EQ(check.wait_exit(), 0) << check.errors();
  const std::string shown = check.output();
  for (const std::string& words : {std::string("JANE ROE"), std::string("30 minute"), std::string("telnet:5"),
                                   home.path() + "/node4", std::string("OPENSCR. DICEY.HLP DICEY.INF")})
    EXPECT_TRUE(says(shown, words)) << words << " in " << shown;
  EXPECT_FALSE(home.dir().exists("node4"));
  EXPECT_FALSE(home.dir().exists("PLAYERS.DAT"));
}

// What --check says matches what a visit would meet: no port lock on the standard
// streams, a home that is a file called one, a port to connect to that takes none.
TEST(LaunchChecks, CheckSaysWhatTheVisitWouldMeet) {
  e2e::DoorHome home;
  std::string sys;
  for (int n = 1; n <= 31; ++n)
    sys += (n == 1             ? "STDIO"
            : n == 2 || n == 5 ? "38400"
            : n == 4           ? "1"
            : n == 10          ? "Sam Stream"
                               : "0") +
           std::string("\r\n");
  home.dir().write("DOOR.SYS", sys);
  home.dir().write("DOOR32.SYS", door32("Jane Roe"));
  home.dir().write("a file", "");
  std::string closed_port;
  {
    fakes::LoopbackListener gone;
    closed_port = gone.address();
  }
  const fakes::LoopbackListener open_port;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;  // on the standard output when it passes, else on the standard error
    std::string never;
  };
  for (const Case& c : {
           Case{{"--home", home.path(), home.dir().file("DOOR.SYS")},
                0,
                "line:    stdio, 38400 bps\n",
                "port locked"},
           Case{{"--home", home.dir().file("a file"), home.dir().file("DOOR32.SYS")},
                1,
                "is a file, not a folder",
                "no home folder"},
           Case{{"--home", home.path(), "--connect", closed_port, home.dir().file("DOOR32.SYS")},
                1,
                "could not reach the caller",
                "A visit would start"},
           Case{{"--home", home.path(), "--connect", open_port.address(), home.dir().file("DOOR32.SYS")},
                0,
                "A visit would start",
                "could not reach"},
       }) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "--check");
    SCOPED_TRACE(args[2] + " " + args[3]);
    e2e::LaunchedDoor check;
    check.start(args, {});
    EXPECT_EQ(check.wait_exit(10), c.status) << check.errors();
    const std::string shown = c.status == 0 ? check.output() : check.errors();
    EXPECT_TRUE(says(shown, c.says)) << shown;
    EXPECT_FALSE(says(check.output() + check.errors(), c.never)) << shown;
  }
}

// Each refusal says what to do, on the launcher's standard error, and no door starts.
TEST(LaunchChecks, AHomeTheDoorCannotUseIsRefusedInWordsThatSayWhatToDo) {
  struct Case {
    const char* what;
    std::vector<std::string> says;
  };
  for (const Case& c : {Case{"no screens", {"OPENSCR.", "--init"}},
                        Case{"not writable", {"not writable by", "owner", "chmod u+rwx"}},
                        Case{"player file not writable", {"PLAYERS.DAT", "chmod u+rw"}},
                        Case{"screen unreadable", {"DICEY.HLP cannot be read", "chmod u+r"}},
                        Case{"player file a folder", {"PLAYERS.DAT is no plain file"}},
                        Case{"node out of range", {"line 11", "from 1 to 9999"}}}) {
    SCOPED_TRACE(c.what);
    e2e::DoorHome home;
    home.dir().write("DOOR32.SYS",
                     door32("Jane Roe", c.what == std::string("node out of range") ? "12000" : "1"));
    ::chmod(home.dir().file("DOOR32.SYS").c_str(), 0644);
    e2e::LaunchedDoor::Setup setup;
    const std::string what = c.what;
    if (what == "no screens") fs::remove(home.dir().file("OPENSCR."));
    if (what == "player file a folder") fs::create_directory(home.dir().file("PLAYERS.DAT"));
    if (what == "screen unreadable") {
      if (::geteuid() == 0) setup.user = 65534;
      ::chmod(home.dir().file("DICEY.HLP").c_str(), 0);
      ::chmod(home.path().c_str(), 0777);
    }
    if (what == "not writable" || what == "player file not writable") {
      // The superuser may write anything: the launcher then runs as nobody.
      if (::geteuid() == 0) setup.user = 65534;
      if (what == "not writable") {
        ::chmod(home.path().c_str(), 0555);
      } else {
        home.dir().write("PLAYERS.DAT", "");
        ::chmod(home.dir().file("PLAYERS.DAT").c_str(), 0444);
        ::chmod(home.path().c_str(), 0777);
      }
    }
    for (const bool check : {true, false}) {
      std::vector<std::string> args{"--home", home.path(), home.dir().file("DOOR32.SYS")};
      if (check) args.insert(args.begin(), "--check");
      const Refused launch = refused(args, setup);
      EXPECT_EQ(launch.status, 1) << check;
      for (const std::string& words : c.says)
        EXPECT_TRUE(says(launch.errors, words)) << words << launch.errors;
      EXPECT_FALSE(says(launch.errors, "filesystem error")) << launch.errors;
    }
    ::chmod(home.path().c_str(), 0700);
    EXPECT_FALSE(home.dir().exists("node1"));
    EXPECT_FALSE(home.dir().exists("DOORPCH.ERR"));
  }
}

// Under socat or systemd nobody reads the launcher's standard error: a refusal is also a
// line in the home's DICEY.LOG, and the caller, on whatever line, is told in one plain
// line that the door is not available rather than seeing the connection just close.
TEST(LaunchChecks, ARefusedLaunchIsLoggedAndTheCallerIsToldOnEveryKindOfLine) {
  const std::string notice = "The DICEY door is not available now; the sysop has been told.\r\n";
  struct Case {
    const char* why;
    const char* line;  // "handle": the drop file's comm handle; "stdio"; "connect"
    std::string logged;
  };
  for (const Case& c : {Case{"no screen", "handle", "lacks the screens OPENSCR."},
                        Case{"no screen", "stdio", "lacks the screens OPENSCR."},
                        Case{"no screen", "connect", "lacks the screens OPENSCR."},
                        Case{"node in use", "handle", "node 1 is in use"},
                        Case{"node in use", "stdio", "node 1 is in use"}}) {
    SCOPED_TRACE(std::string(c.why) + " on " + c.line);
    e2e::DoorHome home;
    home.dir().write("DOOR32.SYS", door32("Jane Roe"));
    UniqueFd held;
    if (c.why == std::string("no screen")) {
      fs::remove(home.dir().file("OPENSCR."));
    } else {
      fs::create_directory(home.dir().file("node1"));
      held.reset(::open(home.dir().file("node1/launch.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
      ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
    }
    std::vector<std::string> args{"--home", home.path(), home.dir().file("DOOR32.SYS")};
    Line line;
    const fakes::LoopbackListener host;
    e2e::LaunchedDoor::Setup setup;
    const std::string kind = c.line;
    if (kind == "handle") setup.line_fd = line.door.get();
    if (kind == "stdio") args.insert(args.begin(), "--stdio");
    if (kind == "connect") args.insert(args.begin(), {"--connect", host.address()});
    e2e::LaunchedDoor launch;
    launch.start(args, setup);
    line.door.reset();
    EXPECT_EQ(launch.wait_exit(10), 1);
    EXPECT_EQ(launch.door_pid(), 0);
    std::string told;
    if (kind == "handle") told = e2e::read_until(line.caller.get(), "never sent");
    if (kind == "stdio") told = launch.output();
    if (kind == "connect") {
      const UniqueFd accepted(::accept(host.fd.get(), nullptr, nullptr));
      ASSERT_TRUE(accepted);
      told = e2e::read_until(accepted.get(), "never sent");
    }
    EXPECT_EQ(told, notice);
    ASSERT_TRUE(home.dir().exists("DICEY.LOG"));
    const std::string log = home.dir().read("DICEY.LOG");
    EXPECT_TRUE(says(log, " dicey-launch: no door started on node 1 for JANE ROE: ")) << log;
    EXPECT_TRUE(says(log, c.logged)) << log;
    EXPECT_EQ(log.find('\n'), log.size() - 1) << log;  // one line, CR LF
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
  }
}

// The hint fits the mistake: a launch from a stray folder is pointed to --home, not told
// to make a home of it; root is kept out of another user's home, where what it made
// would refuse that user's every later visit; a drop file of another kind than --type
// says is named for what it looks like.
TEST(LaunchChecks, ARefusalsHintFitsTheMistake) {
  struct Case {
    const char* what;
    std::vector<std::string> says;
    std::vector<std::string> never;
  };
  for (const Case& c :
       {Case{"no --home in a folder without screens", {"no --home was given", "give --home DIR"}, {"chown"}},
        Case{"root in another user's home", {"belongs to nobody", "run dicey-launch as nobody"}, {}},
        Case{"--type dorinfo on a DOOR32.SYS", {"looks like a DOOR32.SYS: give --type door32"}, {}}}) {
    const std::string what = c.what;
    SCOPED_TRACE(what);
    const passwd* nobody = ::getpwuid(65534);
    // Only the superuser can be root in another's home.
    if (what.starts_with("root") &&
        (::geteuid() != 0 || nobody == nullptr || nobody->pw_name != std::string("nobody")))
      continue;
    e2e::DoorHome home;
    home.dir().write("DOOR32.SYS", door32("Jane Roe"));
    fs::create_directory(home.dir().file("stray"));
    Line line;
    e2e::LaunchedDoor::Setup setup;
    setup.line_fd = line.door.get();
    std::vector<std::string> args{"--home", home.path(), home.dir().file("DOOR32.SYS")};
    if (what.starts_with("no --home")) {
      args.erase(args.begin(), args.begin() + 2);
      setup.folder = home.dir().file("stray");
    }
    if (what.starts_with("root")) {
      ASSERT_EQ(::chown(home.path().c_str(), 65534, 65534), 0);
    }
    if (what.starts_with("--type")) args.insert(args.begin(), {"--type", "dorinfo"});
    for (const bool check : {true, false}) {
      std::vector<std::string> run = args;
      if (check) run.insert(run.begin(), "--check");
      const Refused launch = refused(run, setup);
      EXPECT_EQ(launch.status, 1) << check;
      for (const std::string& words : c.says)
        EXPECT_TRUE(says(launch.errors, words)) << words << launch.errors;
      for (const std::string& words : c.never)
        EXPECT_FALSE(says(launch.errors, words)) << words << launch.errors;
    }
    // A stray folder keeps no log, and root makes none in another's home.
    for (const char* made : {"node1", "PLAYERS.DAT", "stray/DICEY.LOG"})
      EXPECT_FALSE(home.dir().exists(made)) << made;
    if (what.starts_with("root")) {
      EXPECT_FALSE(home.dir().exists("DICEY.LOG"));
    }
  }
}

// A serial caller's port that is not there, or is no device, would end the visit at the
// line with nobody to read the report.
TEST(LaunchChecks, ASerialPortTheDoorCannotOpenIsNamed) {
  e2e::DoorHome home;
  std::string sys;
  for (int n = 1; n <= 31; ++n)
    sys += (n == 1 ? "COM999:" : n == 4 ? "1" : n == 10 ? "Sam Serial" : "0") + std::string("\r\n");
  home.dir().write("DOOR.SYS", sys);
  for (const bool check : {true, false}) {
    std::vector<std::string> args{"--home", home.path(), home.dir().file("DOOR.SYS")};
    if (check) args.insert(args.begin(), "--check");
    const Refused launch = refused(args);
    EXPECT_EQ(launch.status, 1) << check;
    EXPECT_TRUE(says(launch.errors, "port /dev/ttyS998 cannot be reached")) << launch.errors;
  }
  EXPECT_FALSE(home.dir().exists("node1"));
}

// A serial port opens at the rate it is locked at, else at the caller's: one that no tty
// takes would end the visit at the line.
TEST(LaunchChecks, ASerialRateNoTtyTakesIsRefused) {
  for (const char* locked : {"", "14400"}) {
    SCOPED_TRACE(std::string("locked at '") + locked + "'");
    e2e::DoorHome home;
    std::string sys;
    for (int n = 1; n <= 31; ++n)
      sys += (n == 1    ? "COM1:"
              : n == 2  ? "14400"
              : n == 4  ? "1"
              : n == 5  ? locked
              : n == 10 ? "Sam Serial"
                        : "0") +
             std::string("\r\n");
    home.dir().write("DOOR.SYS", sys);
    for (const bool check : {true, false}) {
      std::vector<std::string> args{"--home", home.path(), home.dir().file("DOOR.SYS")};
      if (check) args.insert(args.begin(), "--check");
      e2e::LaunchedDoor launch;
      launch.start(args, {});
      EXPECT_EQ(launch.wait_exit(10), 1) << check;
      EXPECT_TRUE(says(launch.errors(), "would open at 14400 bps, which no tty takes")) << launch.errors();
      EXPECT_TRUE(says(launch.errors(), "lock the port at a rate a tty takes")) << launch.errors();
      EXPECT_FALSE(says(launch.output(), "A visit would start")) << launch.output();
    }
    EXPECT_FALSE(home.dir().exists("node1"));
  }
}

// A comm handle must be the caller's connection as the host passed it; otherwise the
// door would find one of the launcher's own descriptors there, or a pipe or a file.
TEST(LaunchChecks, ACommHandleThatIsNoConnectionIsRefused) {
  struct Case {
    const char* type;
    const char* handle;
    bool pipe;  // handed over as a pipe; else nothing is handed over
    const char* says;
  };
  for (const Case& c :
       {Case{"2", "7", false, "comm handle 7 is not open in this process"},
        Case{"1", "7", false, "comm handle 7 is not open in this process"},
        Case{"2", "5", true, "comm handle 5 is open here but is no socket and no terminal"},
        Case{"2", "0", false, "comm handle 0 is open here but is no socket and no terminal"}}) {
    SCOPED_TRACE(std::string("type ") + c.type + " handle " + c.handle);
    e2e::DoorHome home;
    home.dir().write("DOOR32.SYS",
                     std::string(c.type) + "\r\n" + c.handle +
                         "\r\n38400\r\nTest BBS\r\n1\r\nAnn Able\r\n\r\n20\r\n30\r\n1\r\n1\r\n");
    int pipe_ends[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const UniqueFd read_end(pipe_ends[0]);
    const UniqueFd write_end(pipe_ends[1]);
    e2e::LaunchedDoor::Setup setup;
    if (c.pipe) setup.line_fd = read_end.get();
    for (const bool check : {true, false}) {
      std::vector<std::string> args{"--home", home.path(), home.dir().file("DOOR32.SYS")};
      if (check) args.insert(args.begin(), "--check");
      const Refused launch = refused(args, setup);
      EXPECT_EQ(launch.status, 1) << check;
      EXPECT_TRUE(says(launch.errors, c.says)) << launch.errors;
    }
    EXPECT_FALSE(home.dir().exists("node1"));
    EXPECT_FALSE(home.dir().exists("DOORPCH.ERR"));
  }
}

TEST(LaunchChecks, AHomeTheDoorsUserCannotEnterIsNamedSo) {
  e2e::DoorHome outer;
  fs::create_directory(outer.dir().file("home"));
  outer.dir().write("DOOR32.SYS", door32("Jane Roe"));
  ::chmod(outer.dir().file("DOOR32.SYS").c_str(), 0644);
  e2e::LaunchedDoor::Setup setup;
  // The superuser enters anything: the launcher then runs as nobody, outside a 0700 folder.
  if (::geteuid() == 0) {
    setup.user = 65534;
    ::chmod(outer.path().c_str(), 0711);
    ::chmod(outer.dir().file("home").c_str(), 0700);
  } else {
    ::chmod(outer.dir().file("home").c_str(), 0);
  }
  const Refused launch =
      refused({"--home", outer.dir().file("home") + "/dicey", outer.dir().file("DOOR32.SYS")}, setup);
  ::chmod(outer.dir().file("home").c_str(), 0700);
  EXPECT_EQ(launch.status, 1);
  EXPECT_TRUE(says(launch.errors, "cannot reach the home folder")) << launch.errors;
  EXPECT_TRUE(says(launch.errors, "Permission denied")) << launch.errors;
}

// A host's name full of terminal controls: neither the player file nor the high rollers
// screen, which every caller is shown, may carry one of them.
TEST(LaunchChecks, ControlCodesInTheCallersNameReachNoFile) {
  e2e::DoorHome home;
  home.dir().write("DOOR32.SYS", door32("Evil \x1b[2J\x1b]0;PWNED\x07 G" + std::string(1, '\0') + "uy"));
  Line line;
  e2e::LaunchedDoor door;
  door.start({"--home", home.path(), home.dir().file("DOOR32.SYS")}, {line.door.get()});
  line.door.reset();
  e2e::read_until(line.caller.get(), prompt);
  e2e::send(line.caller.get(), "q\r");
  e2e::read_until(line.caller.get(), leaving);
  EXPECT_EQ(door.wait_exit(), 0) << door.errors();
  for (const char* file : {"PLAYERS.DAT", "hicard.scr"}) {
    const std::string bytes = home.dir().read(file);
    EXPECT_EQ(bytes.find('\x1b'), std::string::npos) << file;
    EXPECT_EQ(bytes.find('\x07'), std::string::npos) << file;
  }
  EXPECT_EQ(home.dir().read("PLAYERS.DAT").substr(0, 5), "EVIL ");
}

}  // namespace
