// dicey-console against the real door, in a pseudo-terminal as a sysop's shell gives it:
// the screen drawn, the node named, the keys passed on, Ctrl-] detaching with the
// terminal restored, a terminal too small told so, and the list of live nodes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "e2e/door_process.h"

namespace {

const std::string prompt = "Select Bet  or  (?)  > ";
const std::vector<std::string> remote_caller{"--speed", "2400", "--name", "JANE ROE", "--first", "JANE"};
// What an xterm sends for these keys.
const std::string xterm_f8 = "\x1b[19~";
const std::string xterm_f10 = "\x1b[21~";

int exit_status_of(pid_t pid, double seconds) {
  for (int i = 0; i < seconds * 100; ++i) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ::usleep(10000);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -2;
}

// What `dicey-console --list` prints for the door's home; it must end with status 0.
std::string list_nodes(e2e::DoorProcess& door) {
  int out[2];
  EXPECT_EQ(::pipe(out), 0);
  const pid_t lister = ::fork();
  if (lister == 0) {
    ::dup2(out[1], 1);
    ::execl(DICEY_CONSOLE_TOOL, DICEY_CONSOLE_TOOL, "--list", door.dir().path().c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  const std::string listing = door.read_until(out[0], "\x04never", 5);
  ::close(out[0]);
  EXPECT_EQ(exit_status_of(lister, 5), 0);
  return listing;
}

struct ConsoleTool : ::testing::Test {
  e2e::DoorProcess door{remote_caller};
  std::string node = door.dir().file("node1");
  std::string socket_path = node + "/console.sock";
  int caller = -1;
  int master = -1;
  pid_t tool = -1;

  void SetUp() override {
    ASSERT_EQ(::mkdir(node.c_str(), 0700), 0);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    caller = pair[0];
    door.start(pair[1], "fd:3", {"DICEY_CONSOLE=" + socket_path});
    ::close(pair[1]);
    ASSERT_NE(door.read_until(caller, prompt).find(prompt), std::string::npos);
  }
  void TearDown() override {
    if (tool > 0) exit_status_of(tool, 0);
    if (master >= 0) ::close(master);
    ::close(caller);
  }
  // dicey-console on a terminal of `rows` by `cols`, as a shell would start it.
  // `path` is the socket unless given: a node's folder or a home.
  void start_tool(unsigned short rows, unsigned short cols, std::string path = {}) {
    if (path.empty()) path = socket_path;
    winsize size{rows, cols, 0, 0};
    tool = ::forkpty(&master, nullptr, nullptr, &size);
    ASSERT_GE(tool, 0);
    if (tool == 0) {
      ::setenv("TERM", "xterm", 1);
      ::execl(DICEY_CONSOLE_TOOL, DICEY_CONSOLE_TOOL, path.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
};

TEST_F(ConsoleTool, AttachesChatsAndDetachesLeavingTheVisitAndTheTerminalAsTheyWere) {
  start_tool(25, 80);
  // The title follows the first drawing.
  const std::string drawn = door.read_until(master, "Ctrl-] detaches");
  EXPECT_NE(drawn.find("Select"), std::string::npos);
  EXPECT_NE(drawn.find("[F8]=Return"), std::string::npos);
  // No 26th row: the node is named in the terminal's title.
  EXPECT_NE(drawn.find("\x1b]2;DICEY console: node node1"), std::string::npos);

  door.send(master, xterm_f10);
  EXPECT_NE(door.read_until(caller, "Sysop CHAT active at").find("Sysop CHAT active at"), std::string::npos);
  door.send(master, "hi\r");
  const std::string echo = "\x1b[1;36;40mh\x1b[1;36;40mi\x1b[1;36;40m\r\n\r";
  EXPECT_NE(door.read_until(caller, echo).find(echo), std::string::npos);
  door.send(master, "\x1b");
  const std::string resumed = "The DOOR program has been resumed . . .";
  EXPECT_NE(door.read_until(caller, resumed).find(resumed), std::string::npos);

  door.send(master, "\x1d");  // Ctrl-]
  EXPECT_NE(door.read_until(master, "Detached from node node1.").find("Detached"), std::string::npos);
  EXPECT_EQ(exit_status_of(tool, 5), 0);
  tool = -1;
  termios after{};
  ASSERT_EQ(::tcgetattr(master, &after), 0);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), static_cast<tcflag_t>(ICANON | ECHO | ISIG));

  // The visit goes on without its watcher.
  door.send(caller, "q\r");
  EXPECT_NE(door.read_until(caller, "table...").find("Leaving The DICEY table..."), std::string::npos);
  EXPECT_TRUE(door.drain_until_exit(caller));
}

// A path too long for the row keeps its end, which names the node.
TEST_F(ConsoleTool, ATerminalWithA26thRowNamesTheNodeThere) {
  start_tool(26, 80);
  const std::string head = "DICEY console: node node1   Ctrl-] detaches   ";
  const std::size_t room = 80 - head.size();
  const std::string shown =
      socket_path.size() <= room ? socket_path : "..." + socket_path.substr(socket_path.size() - (room - 3));
  // The row's last cell is drawn apart from the rest, as a terminal's corner needs.
  const std::string drawn = door.read_until(master, "node1/console.soc");
  EXPECT_NE(drawn.find(head + shown.substr(0, shown.size() - 1)), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("\x1b]2;"), std::string::npos);
  door.send(master, "\x1d");
  EXPECT_EQ(exit_status_of(tool, 5), 0);
  tool = -1;
}

TEST_F(ConsoleTool, ASmallTerminalIsToldSoAndF8EndsTheVisitAndTheWatch) {
  start_tool(20, 60);
  EXPECT_NE(door.read_until(master, "needs 80x25").find("This terminal is 60x20; the console needs 80x25."),
            std::string::npos);
  door.send(master, xterm_f8);
  EXPECT_NE(door.read_until(caller, "Returning to PCBoard").find("Returning to PCBoard"), std::string::npos);
  EXPECT_TRUE(door.drain_until_exit(caller));
  EXPECT_NE(door.read_until(master, "has ended.").find("The visit on node node1 has ended."),
            std::string::npos);
  EXPECT_EQ(exit_status_of(tool, 5), 0);
  tool = -1;
}

// A sysop who names the node's folder or the home, where one node serves, is attached.
TEST_F(ConsoleTool, AttachesGivenTheNodesFolderOrAHomeWithOneNodeServing) {
  for (const std::string& path : {node, door.dir().path()}) {
    SCOPED_TRACE(path);
    start_tool(25, 80, path);
    const std::string drawn = door.read_until(master, "Ctrl-] detaches");
    EXPECT_NE(drawn.find("\x1b]2;DICEY console: node node1"), std::string::npos) << drawn;
    door.send(master, "\x1d");
    EXPECT_NE(door.read_until(master, "Detached from node node1.").find("Detached"), std::string::npos);
    EXPECT_EQ(exit_status_of(tool, 5), 0);
    tool = -1;
    ::close(master);
    master = -1;
  }
}

// With two nodes serving, the home alone does not say which: the tool lists them.
TEST_F(ConsoleTool, AHomeWithSeveralNodesServingListsThem) {
  const std::string second = door.dir().file("node2");
  ASSERT_EQ(::mkdir(second.c_str(), 0700), 0);
  e2e::DoorProcess other{{"--speed", "2400", "--name", "JOHN DOE", "--first", "JOHN"}};
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  other.start(pair[1], "fd:3", {"DICEY_CONSOLE=" + second + "/console.sock"});
  ::close(pair[1]);
  ASSERT_NE(other.read_until(pair[0], prompt).find(prompt), std::string::npos);

  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t lister = ::fork();
  if (lister == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::execl(DICEY_CONSOLE_TOOL, DICEY_CONSOLE_TOOL, door.dir().path().c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  const std::string said = door.read_until(out[0], "\x04never", 5);
  ::close(out[0]);
  EXPECT_EQ(exit_status_of(lister, 5), 0);
  EXPECT_NE(said.find("node1            JANE ROE"), std::string::npos) << said;
  EXPECT_NE(said.find("node2            JOHN DOE"), std::string::npos) << said;
  EXPECT_NE(said.find("dicey-console " + door.dir().path() + "/NODE"), std::string::npos) << said;

  other.send(pair[0], "q\r");
  EXPECT_TRUE(other.drain_until_exit(pair[0]));
  ::close(pair[0]);
}

TEST_F(ConsoleTool, ListsTheNodesWithALiveConsole) {
  // A node whose door was killed: its socket is there, but nobody listens.
  const std::string dead = door.dir().file("node2");
  ASSERT_EQ(::mkdir(dead.c_str(), 0700), 0);
  {
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, (dead + "/console.sock").c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
  }
  const std::string listing = list_nodes(door);
  // One line: the live node, its caller and the time left of the stand-in's hour.
  ASSERT_EQ(listing.find('\n'), listing.size() - 1) << listing;
  EXPECT_EQ(listing.substr(0, 17), "node1            ");
  EXPECT_NE(listing.find("JANE ROE"), std::string::npos) << listing;
  EXPECT_NE(listing.find(" left"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("watched"), std::string::npos) << listing;
}

// A caller's name is the caller's to choose on many boards: what it holds reaches the
// sysop's shell as the console would draw it, never as codes the terminal obeys.
TEST(ConsoleList, ACallersNameCannotDriveTheSysopsTerminal) {
  e2e::DoorProcess door{{"--speed", "2400", "--first", "J\x1b[2JO", "--name",
                         "JO\x1b]0;OWNED\x07 \x9b"
                         "2J\x1b[31mROE"}};
  const std::string node = door.dir().file("node1");
  ASSERT_EQ(::mkdir(node.c_str(), 0700), 0);
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  door.start(pair[1], "fd:3", {"DICEY_CONSOLE=" + node + "/console.sock"});
  ::close(pair[1]);
  ASSERT_NE(door.read_until(pair[0], prompt).find(prompt), std::string::npos);
  const std::string listing = list_nodes(door);
  for (const char c : listing) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte == '\n' || (byte >= 32 && byte != 127)) << static_cast<int>(byte) << " in " << listing;
  }
  // ESC as the PC drew it, and the C1 byte as its code page 437 glyph.
  EXPECT_NE(listing.find("J\u2190[2JO \u00a22J\u2190[31mROE"), std::string::npos) << listing;
  door.send(pair[0], "q\r");
  EXPECT_TRUE(door.drain_until_exit(pair[0]));
  ::close(pair[0]);
}

}  // namespace
