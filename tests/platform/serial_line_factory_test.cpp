// Port names and the environment: which line COM1 and COM2 stand for, and opening
// each kind of line the environment can name.
#include "platform/line/serial_line_factory.h"
#include "support/failure_code.h"
#include "support/fakes.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/os/failure.h"
#include "platform/os/unique_fd.h"
#include "support/temp_dir.h"

namespace {

using platform::LineChoice;
using platform::RuntimeFailure;
using platform::UniqueFd;
using Kind = LineChoice::Kind;
using Environment = std::vector<std::string>;

using fakes::failure_code;

// Rows differ in which rule decides. An entry counts only if its whole name matches up to the '=',
// so DICEY_COM10, XDICEY_COM1 and a bare DICEY_COM1 all leave COM1 on /dev/ttyS0.
TEST(ChooseLine, PortNamesAndTheEnvironment) {
  const struct {
    // Case does not matter and one closing colon may be left out: "com1" and "COM1:" give the same
    // line.
    const char* port;
    // Order matters, because the last entry for a name wins: fd:5 followed by telnet:7 gives
    // descriptor 7, and a last entry with nothing after its '=' brings back the default device.
    Environment environment;
    // Filled in the order kind, path, descriptor, locked rate; -1 stands where the line has no
    // descriptor number.
    LineChoice choice;
  } cases[] = {
      {"COM1:", {}, {Kind::device, "/dev/ttyS0", -1, {}}},
      {"com1", {}, {Kind::device, "/dev/ttyS0", -1, {}}},
      {"Com2:", {}, {Kind::device, "/dev/ttyS1", -1, {}}},
      {"COM1:", {"PATH=/bin", "DICEY_COM1=/dev/ttyUSB0"}, {Kind::device, "/dev/ttyUSB0", -1, {}}},
      {"COM1:", {"DICEY_COM1=fd:5"}, {Kind::descriptor, "", 5, {}}},
      {"COM1:", {"DICEY_COM1=telnet:0"}, {Kind::telnet_descriptor, "", 0, {}}},
      {"COM1:", {"DICEY_COM1=stdio"}, {Kind::stdio, "", -1, {}}},
      {"COM2:", {"DICEY_COM2=telnet:stdio"}, {Kind::telnet_stdio, "", -1, {}}},
      {"COM1:", {"DICEY_COM1=fd:5", "DICEY_COM1=telnet:7"}, {Kind::telnet_descriptor, "", 7, {}}},
      {"COM1:", {"DICEY_COM2=stdio"}, {Kind::device, "/dev/ttyS0", -1, {}}},
      {"COM2:", {"DICEY_COM1=stdio", "DICEY_COM2=fd:3"}, {Kind::descriptor, "", 3, {}}},
      {"COM1:", {"DICEY_COM10=fd:3", "XDICEY_COM1=fd:4", "DICEY_COM1"}, {Kind::device, "/dev/ttyS0", -1, {}}},
      {"COM1:", {"DICEY_COM1=fd:3", "DICEY_COM1="}, {Kind::device, "/dev/ttyS0", -1, {}}},
      // A device's locked rate comes with it; no other kind of line has one.
      {"COM1:", {"DICEY_COM1_RATE=115200"}, {Kind::device, "/dev/ttyS0", -1, "115200"}},
      {"COM2:",
       {"DICEY_COM1_RATE=115200", "DICEY_COM2=/dev/ttyUSB1"},
       {Kind::device, "/dev/ttyUSB1", -1, ""}},
      {"COM1:", {"DICEY_COM1=fd:5", "DICEY_COM1_RATE=115200"}, {Kind::descriptor, "", 5, {}}},
      // The lower-case names only; anything else is a device path to try.
      {"COM1:", {"DICEY_COM1=STDIO"}, {Kind::device, "STDIO", -1, {}}},
  };
  for (const auto& c : cases) {
    // Many rows share a port, so the trace adds the row's last entry. The empty check must stay:
    // back() on an empty vector is undefined.
    SCOPED_TRACE(std::string(c.port) + (c.environment.empty() ? "" : " " + c.environment.back()));
    EXPECT_EQ(platform::choose_line(c.port, c.environment), c.choice);
  }
}

TEST(ChooseLine, NamesThatGiveNoLineAreFailure64) {
  // The whole name has to fit: COM12 is not COM1 with a tail, a leading blank is not skipped, and
  // a second colon is one too many.
  for (const char* port : {"COM3:", "NONE", "LPT1:", "", "COM1::", " COM1", "COM12"}) {
    SCOPED_TRACE(port);
    EXPECT_EQ(failure_code([&] { platform::choose_line(port, {}); }), platform::failure_bad_file_name);
  }
  // With a known prefix the rest must be a plain number that fits a descriptor. 99999999999 is too
  // large for a 32-bit int, and none of these falls back to being a device path as STDIO does
  // above.
  for (const char* value : {"fd:", "fd:x", "fd:-1", "telnet:3a", "fd:99999999999"}) {
    SCOPED_TRACE(value);
    const Environment environment{std::string("DICEY_COM1=") + value};
    EXPECT_EQ(failure_code([&] { platform::choose_line("COM1:", environment); }),
              platform::failure_bad_file_name);
  }
}

// The answer follows the same rules as choose_line: the port's own variable counts, and its last
// entry wins, so stdio followed by fd:4 is false. A name that gives no line is also just false
// here, where choose_line fails.
TEST(LineUsesStdio, OnlyForTheTwoStdioNames) {
  EXPECT_TRUE(platform::line_uses_stdio("COM1:", {"DICEY_COM1=stdio"}));
  EXPECT_TRUE(platform::line_uses_stdio("com2", {"DICEY_COM2=telnet:stdio"}));
  EXPECT_FALSE(platform::line_uses_stdio("COM1:", {}));
  EXPECT_FALSE(platform::line_uses_stdio("COM1:", {"DICEY_COM2=stdio"}));
  EXPECT_FALSE(platform::line_uses_stdio("COM1:", {"DICEY_COM1=stdio", "DICEY_COM1=fd:4"}));
  EXPECT_FALSE(platform::line_uses_stdio("NONE", {"DICEY_COM1=stdio"}));
}

TEST(OpenSerialLine, DescriptorLinesIgnoreTheSpeed) {
  int fds[2];
  // A SOCK_SEQPACKET read returns one message at most, so the 6 bytes read below also prove that
  // the text and its CR left in a single write.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
  UniqueFd peer(fds[1]);
  auto line = platform::open_serial_line("COM1:", "not a speed", {"DICEY_COM1=fd:" + std::to_string(fds[0])});
  // The true asks for the line end: 5 letters and one CR make the 6 bytes.
  line->send("hello", true);
  char buffer[32];
  ASSERT_EQ(::read(peer.get(), buffer, sizeof buffer), 6);
  EXPECT_EQ(std::string(buffer, 6), "hello\r");
}

// Nothing is sent here, so the bytes the peer reads can only come from opening the line.
TEST(OpenSerialLine, TelnetDescriptorOpensWithTheOffer) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  UniqueFd peer(fds[1]);
  auto line = platform::open_serial_line("COM2:", "2400", {"DICEY_COM2=telnet:" + std::to_string(fds[0])});
  char buffer[32];
  ASSERT_EQ(::read(peer.get(), buffer, sizeof buffer), 6);
  // Two requests of three bytes each, the same six bytes TelnetFilter::offer() gives: WILL for
  // option 1, then WILL for option 3.
  EXPECT_EQ(std::string(buffer, 6), "\xff\xfb\x01\xff\xfb\x03");
}

TEST(OpenSerialLine, TheHostsSignalsReachTheDescriptorUnderEveryKind) {
  for (const char* kind : {"fd:", "telnet:"}) {
    SCOPED_TRACE(kind);
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    UniqueFd peer(fds[1]);
    // Declared before the line, so it is destroyed after it; the line is handed a pointer to it.
    fakes::FakeSignals signals;
    // Set before the line exists, so the hang-up is already there when the send first has to wait.
    signals.hangup = true;
    auto line = platform::open_serial_line(
        "COM1:", "2400", {"DICEY_COM1=" + std::string(kind) + std::to_string(fds[0])}, {.signals = &signals});
    // A caller who does not read: the full line sees the hang-up instead of waiting.
    line->send(std::string(4 << 20, 'x'), false);
    EXPECT_EQ(line->modem_status() & platform::msr_dcd, 0);
  }
}

TEST(OpenSerialLine, ADescriptorThatIsNotOpenIsFailure68) {
  // Opening and closing a file yields a number that was valid and is now free. Nothing may open a
  // descriptor between here and the calls below, or the number could be in use again.
  const int closed = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::close(closed);
  for (const char* kind : {"fd:", "telnet:"}) {
    SCOPED_TRACE(kind);
    const Environment environment{"DICEY_COM1=" + std::string(kind) + std::to_string(closed)};
    EXPECT_EQ(failure_code([&] { platform::open_serial_line("COM1:", "2400", environment); }),
              platform::failure_device_unavailable);
  }
}

TEST(OpenSerialLine, ADevicePathIsOpenedAtTheSpeed) {
  int master = -1;
  int slave = -1;
  // A pseudo-terminal stands in for the serial port. Its settings belong to the terminal and not
  // to one descriptor, so tcgetattr on the slave end shows the speed the line set through its own
  // open of the path.
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // Both ends stay open for the whole test: the slave is what the speed is read from, and closing
  // the master would hang the terminal up.
  UniqueFd master_fd(master), slave_fd(slave);
  const Environment environment{"DICEY_COM1=" + std::string(::ttyname(slave))};
  auto line = platform::open_serial_line("COM1:", "19200", environment);
  termios t{};
  ASSERT_EQ(::tcgetattr(slave, &t), 0);
  EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B19200));
  // termios has no constant for 14400, so the speed is refused although the path is good.
  EXPECT_EQ(failure_code([&] { platform::open_serial_line("COM1:", "14400", environment); }),
            platform::failure_bad_file_name);
  // Locked at 57600, the device opens at it whatever speed the door shows.
  Environment locked = environment;
  locked.push_back("DICEY_COM1_RATE=57600");
  // Closes the first line before the second opens. With the assignment alone, the new line would
  // be opened first and the old one destroyed after it.
  line.reset();
  line = platform::open_serial_line("COM1:", "28800", locked);
  ASSERT_EQ(::tcgetattr(slave, &t), 0);
  // 28800 has no termios constant either, so this open works only because the locked rate takes
  // its place.
  EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B57600));
  fakes::TempDir dir;
  // The speed is a good one, so the missing path alone decides the failure, and its code differs
  // from that of a bad name.
  EXPECT_EQ(
      failure_code([&] { platform::open_serial_line("COM1:", "2400", {"DICEY_COM1=" + dir.file("nope")}); }),
      platform::failure_file_not_found);
}

}  // namespace
