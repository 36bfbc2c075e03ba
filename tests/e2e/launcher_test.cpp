// Whole visits through dicey-launch, as a host's door entry runs them: a telnet socket
// handed over as DOOR32.SYS says, standard streams under a pseudo-terminal, a port to
// connect back to, four nodes at once on one player file, a UTF-8 caller, and drop
// files or homes that never start a door.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <set>

#include "e2e/door_process.h"
#include "e2e/launched_door.h"
#include "platform/os/unique_fd.h"
#include "support/sockets.h"

namespace {

namespace fs = std::filesystem;
using platform::UniqueFd;

// The visits are paced by this text: no key is sent until the door has shown it, so input cannot
// arrive before the door asks for it.
const std::string prompt = "Select Bet  or  (?)  > ";
const std::string leaving = "Leaving The DICEY table...";

std::string door32(const std::string& type, const std::string& handle, const std::string& name,
                   const std::string& minutes = "30", const std::string& emulation = "1") {
  return type + "\r\n" + handle + "\r\n38400\r\nTest BBS\r\n1\r\n" + name + "\r\n\r\n20\r\n" + minutes +
         "\r\n" + emulation + "\r\n1\r\n";
}

// The 25-character names in the player file, one per record.
std::set<std::string> players(const e2e::DoorHome& home) {
  // Records are 45 bytes with the name in the first 25, so four players make 180 bytes, read at 0,
  // 45, 90 and 135. The set drops the order, which nodes writing at the same time do not fix.
  const std::string bytes = home.dir().read("PLAYERS.DAT");
  std::set<std::string> names;
  for (std::size_t at = 0; at + 45 <= bytes.size(); at += 45) {
    std::string name = bytes.substr(at, 25);
    // Cuts the padding after the last character that is not a space. For a field of nothing but
    // spaces the search gives npos, npos + 1 wraps to 0, and the name becomes empty.
    name.erase(name.find_last_not_of(' ') + 1);
    names.insert(name);
  }
  // The loop passes over a cut-off record at the end, so the length is checked by itself; a
  // half-written record fails the test here while the names are still returned.
  EXPECT_EQ(bytes.size() % 45, 0u);
  return names;
}

// The launcher made the node's folder for the visit, and removes it with the visit.
void expect_node_cleared(const e2e::DoorHome& home, int node) {
  EXPECT_FALSE(fs::exists(fs::path(home.path()) / ("node" + std::to_string(node)))) << node;
}

// A caller's connection without a network: the test talks on `caller` and the launcher gets
// `door`. A test closes its own copy of `door` after the start; while that copy stayed open, the
// caller's end would see no end of file when the door went.
struct SocketPair {
  UniqueFd caller;
  UniqueFd door;
  SocketPair() {
    int pair[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    caller.reset(pair[0]);
    door.reset(pair[1]);
  }
};

TEST(Launcher, ATelnetSocketFromDoor32Sys) {
  e2e::DoorHome home;
  // Written in lower case and passed to the launcher in capitals, so the visit depends on the name
  // being matched whatever its case.
  home.dir().write("door32.sys", door32("2", "5", "Jane Roe"));
  SocketPair line;
  e2e::LaunchedDoor door;
  door.start({"--home", home.path(), home.dir().file("DOOR32.SYS")}, {line.door.get()});
  line.door.reset();

  const std::string opening = e2e::read_until(line.caller.get(), prompt);
  EXPECT_NE(opening.find("\xff\xfb\x01"), std::string::npos);  // the door speaks telnet on it
  EXPECT_NE(opening.find("In Your Wallet"), std::string::npos);
  // Taken while the door waits at its prompt, because after the quit there is no running door to
  // take it from.
  const std::vector<std::string> env = door.door_environment();
  const auto has = [&](const std::string& entry) {
    return std::find(env.begin(), env.end(), entry) != env.end();
  };
  EXPECT_TRUE(has("DICEY_COM1=telnet:5"));
  EXPECT_TRUE(has("DICEY_CONSOLE=" + home.path() + "/node1/console.sock"));
  // The door opens the line at PCBOARD.DAT's speed, as PCBoard's fixed speed has it.
  EXPECT_TRUE(has("PCB=/DTE"));
  // Flags in PCBOARD.SYS are two characters, "-1" for on and " 0" for off. The file is in the
  // node's folder, so it has to be read before the visit ends and the folder goes.
  EXPECT_EQ(home.dir().read("node1/PCBOARD.SYS").substr(125, 2), "-1");
  // The local display starts on: a console that attaches sees the game.
  EXPECT_EQ(home.dir().read("node1/PCBOARD.SYS").substr(0, 2), "-1");

  e2e::send(line.caller.get(), "q\r\n");
  EXPECT_NE(e2e::read_until(line.caller.get(), leaving).find(leaving), std::string::npos);
  // The files are looked at only after this wait, when the launcher has finished its clearing up.
  // A launcher still running gives -1, so a hang fails here too.
  EXPECT_EQ(door.wait_exit(), 0) << door.errors();
  // The first word of the caller's name is stored in capitals and the rest as given: "Jane Roe"
  // becomes "JANE Roe".
  EXPECT_EQ(players(home), std::set<std::string>{"JANE Roe"});
  EXPECT_NE(home.dir().read("hicard.scr").find("JANE Roe"), std::string::npos);
  EXPECT_FALSE(home.dir().exists("DOORPCH.ERR"));
  expect_node_cleared(home, 1);
}

TEST(Launcher, ALauncherKilledOutrightLetsTheDoorLeaveWithTheWalletSaved) {
  e2e::DoorHome home;
  home.dir().write("door32.sys", door32("2", "5", "Jane Roe"));
  SocketPair line;
  e2e::LaunchedDoor door;
  door.start({"--home", home.path(), home.dir().file("DOOR32.SYS")}, {line.door.get()});
  line.door.reset();
  e2e::read_until(line.caller.get(), prompt);
  // The answers d and 10 take the new player's 3000 down to 2990, the figure the next read waits
  // for.
  e2e::send(line.caller.get(), "d\r10\r");
  e2e::read_until(line.caller.get(), "2990");
  // Waiting for the next prompt puts the kill between two inputs, with the changed wallet held by
  // a door that is idle.
  e2e::read_until(line.caller.get(), prompt);

  // SIGKILL cannot be caught, so the launcher gets no chance to pass anything on or clear up. That
  // is also why this test does not expect the node's folder to be gone.
  ASSERT_EQ(::kill(door.pid(), SIGKILL), 0);
  // The orphaned door hears SIGTERM and leaves: the wallet is saved before the leaving line.
  EXPECT_NE(e2e::read_until(line.caller.get(), leaving).find(leaving), std::string::npos);
  // The wallet follows the 25-byte name as a little-endian 4-byte float: 00 e0 3a 45 is
  // 0x453ae000, which is 2990. The explicit length of 4 is needed because the first byte is zero
  // and would otherwise end the string at once.
  EXPECT_EQ(home.dir().read("PLAYERS.DAT").substr(25, 4), std::string("\x00\xe0\x3a\x45", 4));
}

TEST(Launcher, StandardStreamsUnderAPseudoTerminal) {
  e2e::DoorHome home;
  std::string sys;
  for (int n = 1; n <= 52; ++n) {
    sys += n == 1 ? "COM1:" : n == 4 ? "1" : n == 10 ? "Joe Bloggs" : n == 19 ? "45" : n == 20 ? "GR" : "0";
    sys += "\r\n";
  }
  home.dir().write("DOOR.SYS", sys);
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // The master end is closed by its owner when the test ends. The slave is closed by hand right
  // after the start, since the launcher then has its own copy.
  UniqueFd master_fd(master);
  e2e::LaunchedDoor door;
  e2e::LaunchedDoor::Setup setup;
  setup.tty = slave;
  door.start({"--home", home.path(), "--node", "3", "--stdio", home.dir().file("DOOR.SYS")}, setup);
  ::close(slave);

  EXPECT_NE(e2e::read_until(master, prompt).find("In Your Wallet"), std::string::npos);
  e2e::send(master, "q\r");
  EXPECT_NE(e2e::read_until(master, leaving).find(leaving), std::string::npos);
  EXPECT_EQ(door.wait_exit(), 0) << door.errors();
  EXPECT_EQ(players(home), std::set<std::string>{"JOE Bloggs"});
  expect_node_cleared(home, 3);
}

TEST(Launcher, APortToConnectBackTo) {
  e2e::DoorHome home;
  home.dir().write(
      "DORINFO2.DEF",
      "BBS\r\nSy\r\nSop\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nAda\r\nLovelace\r\nHere\r\n1\r\n10\r\n30\r\n");
  // Listening begins before the launcher starts, so the connection back cannot come too early and
  // be turned away.
  const fakes::LoopbackListener listener;

  e2e::LaunchedDoor door;
  door.start({"--home", home.path(), "--connect", listener.address(), home.dir().file("DORINFO2.DEF")}, {});
  pollfd p{listener.fd.get(), POLLIN, 0};
  // Bounds the wait to ten seconds. Without it, accept would block forever if the launcher gave up
  // before connecting, and its error text would never be printed.
  ASSERT_EQ(::poll(&p, 1, 10000), 1) << door.errors();
  UniqueFd caller(::accept(listener.fd.get(), nullptr, nullptr));
  const std::string opening = e2e::read_until(caller.get(), prompt);
  EXPECT_NE(opening.find("In Your Wallet"), std::string::npos);
  // Telnet commands begin with the byte 0xff, so one such byte would show that the door had
  // started negotiating.
  EXPECT_EQ(opening.find('\xff'), std::string::npos);  // a plain connection: no telnet
  e2e::send(caller.get(), "q\r");
  EXPECT_NE(e2e::read_until(caller.get(), leaving).find(leaving), std::string::npos);
  EXPECT_EQ(door.wait_exit(), 0) << door.errors();
  EXPECT_EQ(players(home), std::set<std::string>{"ADA Lovelace"});
  expect_node_cleared(home, 2);  // the node from the file's name
}

// ENiGMA's DOOR32.SYS: comm type 2 with handle -1, the caller on its pty or its port.
TEST(Launcher, AHandleOfMinusOneNeedsTheLineFromTheCommandLine) {
  e2e::DoorHome home;
  home.dir().write("DOOR32.SYS", door32("2", "-1", "Eve Host"));
  {
    e2e::LaunchedDoor door;
    door.start({"--home", home.path(), home.dir().file("DOOR32.SYS")}, {});
    // Neither a descriptor nor an option supplies the line here, so the launcher has to refuse
    // with status 1. The same home is then used for a visit that works, which shows the refusal
    // left nothing in the way.
    EXPECT_EQ(door.wait_exit(), 1);
    EXPECT_NE(door.errors().find("DOOR32.SYS line 2: a negative comm handle"), std::string::npos)
        << door.errors();
    EXPECT_NE(door.errors().find("--stdio or --connect"), std::string::npos) << door.errors();
    EXPECT_FALSE(home.dir().exists("node1"));
  }
  const fakes::LoopbackListener listener;
  e2e::LaunchedDoor door;
  door.start(
      {"--home", home.path(), "--no-display", "--connect", listener.address(), home.dir().file("DOOR32.SYS")},
      {});
  pollfd p{listener.fd.get(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 10000), 1) << door.errors();
  UniqueFd caller(::accept(listener.fd.get(), nullptr, nullptr));
  EXPECT_NE(e2e::read_until(caller.get(), prompt).find("In Your Wallet"), std::string::npos);
  // The counterpart of the "-1" in the first test: --no-display turns the same flag off.
  EXPECT_EQ(home.dir().read("node1/PCBOARD.SYS").substr(0, 2), " 0");
  e2e::send(caller.get(), "q\r");
  e2e::read_until(caller.get(), leaving);
  EXPECT_EQ(door.wait_exit(), 0) << door.errors();
  EXPECT_EQ(players(home), std::set<std::string>{"EVE Host"});
}

TEST(Launcher, FourNodesAtOnceShareOnePlayerFile) {
  e2e::DoorHome home;
  const std::array<std::string, 4> names{"Ann Able", "Ben Baker", "Cy Cole", "Di Dunn"};
  std::array<SocketPair, 4> lines;
  std::array<e2e::LaunchedDoor, 4> doors;
  // Each node gets a folder of its own for its drop file, as all four files are named DOOR32.SYS.
  // All four can say handle 5, because descriptor numbers belong to each process separately.
  for (int i = 0; i < 4; ++i) {
    const std::string file = "drop" + std::to_string(i + 1);
    fs::create_directory(home.dir().file(file));
    home.dir().write(file + "/DOOR32.SYS", door32("2", "5", names[static_cast<std::size_t>(i)]));
    doors[static_cast<std::size_t>(i)].start(
        {"--home", home.path(), "--node", std::to_string(i + 1), home.dir().file(file + "/DOOR32.SYS")},
        {lines[static_cast<std::size_t>(i)].door.get()});
    // Closed inside the loop, so that launchers started later cannot inherit the door's end of an
    // earlier node's line.
    lines[static_cast<std::size_t>(i)].door.reset();
  }
  // All four must reach the prompt before any is told to quit; this is what makes the visits
  // overlap. Finishing one line at a time would let the nodes use the player file in turn.
  for (auto& line : lines)
    EXPECT_NE(e2e::read_until(line.caller.get(), prompt).find(prompt), std::string::npos);
  for (auto& line : lines) e2e::send(line.caller.get(), "q\r\n");
  for (auto& line : lines) e2e::read_until(line.caller.get(), leaving);
  for (auto& door : doors) EXPECT_EQ(door.wait_exit(), 0) << door.errors();
  // The extra parentheses keep the commas in the braces from being read as separate macro
  // arguments.
  EXPECT_EQ(players(home), (std::set<std::string>{"ANN Able", "BEN Baker", "CY Cole", "DI Dunn"}));
  for (int node = 1; node <= 4; ++node) expect_node_cleared(home, node);
}

// Whether `bytes` is well-formed UTF-8 throughout.
bool valid_utf8(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // The top bits of the first byte give the sequence's length: 0x41 is 1 byte, 0xc3 >> 5 is 6
    // for 2, 0xe2 >> 4 is 14 for 3, and 0xf0 >> 3 is 30 for 4. Anything else, such as a stray
    // 0x94, gives 0 and is refused.
    const std::size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // Also refuses a sequence cut off by the end of the text, which keeps the inner loop within
    // the string.
    if (length == 0 || i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      // Bytes after the first must have the form 10xxxxxx: 0x94 >> 6 is 2, while a plain letter
      // gives 1.
      if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 2) return false;
    }
    i += length;
  }
  return true;
}

TEST(Launcher, AUtf8CallerSeesTheDiceFaces) {
  e2e::DoorHome home;
  // Comm type 1 instead of the 2 used for telnet: a telnet command byte, 0xff, starts no UTF-8
  // sequence and would fail the check on everything seen.
  home.dir().write("DOOR32.SYS", door32("1", "5", "Uma Utf"));
  SocketPair line;
  e2e::LaunchedDoor door;
  door.start({"--home", home.path(), "--utf8", home.dir().file("DOOR32.SYS")}, {line.door.get()});
  line.door.reset();
  // All the output is gathered, from the opening to the leaving line, so the UTF-8 check covers
  // the whole visit and not just the screen with the dice.
  std::string seen = e2e::read_until(line.caller.get(), prompt);
  e2e::send(line.caller.get(), "t\r");
  seen += e2e::read_until(line.caller.get(), prompt);
  e2e::send(line.caller.get(), "q\r");
  seen += e2e::read_until(line.caller.get(), leaving);
  EXPECT_EQ(door.wait_exit(), 0) << door.errors();

  EXPECT_TRUE(valid_utf8(seen));
  // A die's corners and edges, in the box-drawing glyphs of code page 437.
  for (const char* glyph : {"\u250c", "\u2510", "\u2514", "\u2518", "\u2502", "\u2500"})
    EXPECT_NE(seen.find(glyph), std::string::npos) << glyph;
  EXPECT_NE(seen.find("\x1b[1;33;40m"), std::string::npos);  // ANSI untouched
  EXPECT_EQ(players(home), std::set<std::string>{"UMA Utf"});
}

TEST(Launcher, NoTimeLeftEndsTheVisitAtOnceWithTheAccountSaved) {
  e2e::DoorHome home;
  home.dir().write("DOOR32.SYS", door32("2", "5", "Tim Late", "0"));
  SocketPair line;
  e2e::LaunchedDoor door;
  door.start({"--home", home.path(), home.dir().file("DOOR32.SYS")}, {line.door.get()});
  line.door.reset();
  // No key is sent in this visit; the door has to reach its leaving line by itself.
  const std::string seen = e2e::read_until(line.caller.get(), leaving);
  EXPECT_NE(seen.find("Sorry but your time has expired!"), std::string::npos);
  EXPECT_EQ(door.wait_exit(), 0) << door.errors();
  EXPECT_EQ(players(home), std::set<std::string>{"TIM Late"});
}

// A DOOR.SYS serial caller at 28800 on a port locked at 115200 (a pseudo-terminal plays
// the port): the door, given PCB=/DTE as the launcher gives it, opens the line at the
// locked rate, which the record's four characters could never say.
TEST(Launcher, ASerialLineOpensAtTheRateThePortIsLockedAt) {
  // Runs the door directly, without the launcher. This folder holds only the drop file, apart from
  // the door's own.
  fakes::TempDir host;
  std::string sys;
  for (int n = 1; n <= 52; ++n) {
    sys += n == 1    ? "COM1:"
           : n == 2  ? "28800"
           : n == 4  ? "1"
           : n == 5  ? "115200"
           : n == 10 ? "Sam Serial"
           : n == 19 ? "45"
           : n == 20 ? "GR"
                     : "0";
    sys += "\r\n";
  }
  host.write("DOOR.SYS", sys);
  e2e::DoorProcess door{{"--from", host.file("DOOR.SYS")}};
  int master = -1;
  int slave = -1;
  char name[256];
  // openpty writes the slave's path into `name`, which then serves as the serial device in
  // DICEY_COM1.
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  UniqueFd master_fd(master);
  UniqueFd slave_fd(slave);
  door.start(-1, "", {std::string("DICEY_COM1=") + name, "PCB=/DTE"});
  EXPECT_NE(door.read_until(master, prompt).find("In Your Wallet"), std::string::npos);
  termios settings{};
  // Asked through the test's own slave descriptor while the door is at its prompt, so the settings
  // seen are those of the line in use.
  ASSERT_EQ(::tcgetattr(slave, &settings), 0);
  EXPECT_EQ(::cfgetospeed(&settings), static_cast<speed_t>(B115200));
  door.send(master, "q\r");
  EXPECT_NE(door.read_until(master, leaving).find(leaving), std::string::npos);
  EXPECT_TRUE(door.wait_exit());
  EXPECT_FALSE(door.dir().exists("DOORPCH.ERR"));
}

// The launcher's way: PCBOARD.DAT carries the caller's 28800 for the status row on the
// sysop's screen, and the port's locked rate comes apart in DICEY_COM1_RATE.
TEST(Launcher, ASerialCallersOwnRateShowsOnTheStatusRowWhileTheLineRunsLocked) {
  // Both speeds given here are 28800, so 115200 can reach the line only through DICEY_COM1_RATE.
  e2e::DoorProcess door{
      {"--speed", "28800", "--fixed-speed", "--dte-speed", "28800", "--name", "SAM SERIAL"}};
  std::array<UniqueFd, 2> caller;  // the port
  std::array<UniqueFd, 2> console;
  char name[256];
  for (auto* pty : {&caller, &console}) {
    int master = -1;
    int slave = -1;
    // Only the caller's terminal needs its path, for DICEY_COM1; the console is handed over as a
    // descriptor, and openpty accepts a null name. In each pair, element 0 is the master the test
    // reads and element 1 the slave.
    ASSERT_EQ(::openpty(&master, &slave, pty == &caller ? name : nullptr, nullptr, nullptr), 0);
    (*pty)[0].reset(master);
    (*pty)[1].reset(slave);
  }
  door.start_on_console(console[1].get(), "xterm",
                        {std::string("DICEY_COM1=") + name, "DICEY_COM1_RATE=115200", "PCB=/DTE"});
  // The console must show the caller's 28800 while the line itself is set to 115200; either check
  // alone would pass if one rate were used for both.
  EXPECT_NE(door.read_until(console[0].get(), "(28800)").find("(28800)"), std::string::npos);
  EXPECT_NE(door.read_until(caller[0].get(), prompt).find("In Your Wallet"), std::string::npos);
  termios settings{};
  ASSERT_EQ(::tcgetattr(caller[1].get(), &settings), 0);
  EXPECT_EQ(::cfgetospeed(&settings), static_cast<speed_t>(B115200));
  door.send(caller[0].get(), "q\r");
  door.read_until(caller[0].get(), leaving);
  EXPECT_TRUE(door.wait_exit());
  EXPECT_FALSE(door.dir().exists("DOORPCH.ERR"));
}

TEST(Launcher, ABadDropFileOrAMissingHomeStartsNoDoor) {
  e2e::DoorHome home;
  // The sixth line, the caller's name, is empty, and the message must point at that line.
  home.dir().write("DOOR32.SYS", "2\r\n5\r\n38400\r\nBBS\r\n1\r\n\r\n\r\n");
  home.dir().write("OK/DOOR32.SYS", "");
  fs::create_directory(home.dir().file("OK"));
  home.dir().write("OK/DOOR32.SYS", door32("2", "5", "Jane Roe"));
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // Each case has one thing wrong, so the message can be tied to it: the case with the missing
  // home uses a good drop file, and the others use a home that exists.
  for (const Case& c : {
           Case{{"--home", home.path(), home.dir().file("DOOR32.SYS")}, "DOOR32.SYS line 6"},
           Case{{"--home", home.path(), home.dir().file("DOOR.SYS")}, "no such file"},
           Case{{"--home", home.path(), home.dir().file("caller.txt")}, "caller.txt: no such file"},
           Case{{"--home", home.dir().file("nowhere"), home.dir().file("OK/DOOR32.SYS")}, "no home folder"},
       }) {
    e2e::LaunchedDoor door;
    door.start(c.args, {});
    EXPECT_NE(door.wait_exit(5), 0) << c.says;
    EXPECT_NE(door.errors().find(c.says), std::string::npos) << door.errors();
  }
  // Checked after all the cases: a refused start must create no player file, no node folder and
  // not the missing home itself.
  EXPECT_FALSE(home.dir().exists("PLAYERS.DAT"));
  EXPECT_FALSE(home.dir().exists("node1"));
  EXPECT_FALSE(home.dir().exists("nowhere"));
}

}  // namespace
