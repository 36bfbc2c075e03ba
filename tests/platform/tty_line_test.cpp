// The tty line and the stdio line on pseudo-terminals: the settings a caller's line
// needs, speeds, the hang-up as a lost carrier, the modem watch where the driver cannot
// wait, and the terminal given back as found.
#include "platform/line/tty_line.h"
#include "support/failure_code.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/line/modem_watch.h"
#include "platform/line/stdio_line.h"
#include "platform/os/failure.h"
#include "platform/os/unique_fd.h"
#include "support/temp_dir.h"

namespace {

using platform::RuntimeFailure;
using platform::TtyLine;
using platform::UniqueFd;

void wait_readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  ::poll(&p, 1, 5000);
}

// A pseudo-terminal whose slave starts the way a host might leave a port: cooked,
// with hang-up on close, hardware flow control, parity and two stop bits.
struct Pty {
  Pty() {
    int m = -1;
    int s = -1;
    EXPECT_EQ(::openpty(&m, &s, nullptr, nullptr, nullptr), 0);
    master.reset(m);
    slave.reset(s);
    path = ::ttyname(s);
    termios t = settings();
    t.c_lflag |= ICANON | ECHO | ISIG;
    t.c_oflag |= OPOST | ONLCR;
    t.c_iflag |= ICRNL | IXON;
    t.c_cflag |= HUPCL | CRTSCTS | PARENB | CSTOPB;
    ::tcsetattr(s, TCSANOW, &t);
  }
  termios settings() const {
    termios t{};
    EXPECT_EQ(::tcgetattr(slave.get(), &t), 0);
    return t;
  }
  // A pseudo-terminal hands bytes across asynchronously, so the reader waits for them.
  std::string read_master() const {
    wait_readable(master.get());
    char buffer[256];
    const ssize_t n = ::read(master.get(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
  }
  UniqueFd master;
  UniqueFd slave;
  std::string path;
};

using fakes::failure_code;

TEST(TtyLine, SetsTheLineRawAt8N1WithoutFlowControlOrHangUpOnClose) {
  Pty pty;
  TtyLine line(pty.path, "2400");
  const termios t = pty.settings();
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_iflag & (ICRNL | IXON | IXOFF | ISTRIP), 0u);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS | HUPCL), 0u);
  EXPECT_NE(t.c_cflag & CREAD, 0u);
  EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B2400));
  EXPECT_EQ(::cfgetispeed(&t), static_cast<speed_t>(B2400));
}

TEST(TtyLine, BytesPassUntranslatedBothWays) {
  Pty pty;
  TtyLine line(pty.path, "9600");
  line.send("Bet\r\n", true);
  EXPECT_EQ(pty.read_master(), "Bet\r\n\r");
  ASSERT_EQ(::write(pty.master.get(), "5\r\x03", 3), 3);
  wait_readable(line.poll_fd());
  ASSERT_EQ(line.chars_waiting(), 3);
  EXPECT_EQ(line.read_char(), '5');
  EXPECT_EQ(line.read_char(), '\r');  // not turned into LF
  EXPECT_EQ(line.read_char(), 3);     // Ctrl-C is a character, not a signal
}

TEST(TtyLine, SpeedsFromTheCallerRecord) {
  const struct {
    const char* text;
    speed_t speed;
  } good[] = {{"300 ", B300}, {"1200", B1200}, {"9600", B9600}, {"19200", B19200}, {"38400", B38400}};
  for (const auto& g : good) {
    SCOPED_TRACE(g.text);
    Pty pty;
    TtyLine line(pty.path, g.text);
    const termios t = pty.settings();
    EXPECT_EQ(::cfgetospeed(&t), g.speed);
  }
}

TEST(TtyLine, ASpeedTheLineCannotTakeIsFailure64AndLeavesItAlone) {
  for (const char* text : {"14400", "abc", "", "0", "96O0", "-300", "2400,N"}) {
    SCOPED_TRACE(text);
    Pty pty;
    const termios before = pty.settings();
    try {
      TtyLine line(pty.path, text);
      ADD_FAILURE() << "opened";
    } catch (const RuntimeFailure& failure) {
      EXPECT_EQ(failure.code(), platform::failure_bad_file_name);
      EXPECT_NE(std::string(failure.what()).find(std::string("\"") + text + "\""), std::string::npos)
          << failure.what();
    }
    EXPECT_EQ(pty.settings().c_cflag, before.c_cflag);
  }
}

TEST(TtyLine, APseudoTerminalHasCarrierUntilItHangsUp) {
  Pty pty;
  TtyLine line(pty.path, "2400");
  EXPECT_FALSE(line.has_modem_lines());
  // Its hang-up wakes the wait through the line's own descriptor: nothing else is watched.
  EXPECT_EQ(line.modem_watch_fd(), -1);
  EXPECT_EQ(line.carrier_look_interval(), 0);
  EXPECT_NE(line.modem_status() & platform::msr_dcd, 0);
  pty.master.reset();
  wait_readable(line.poll_fd());
  EXPECT_EQ(line.modem_status() & platform::msr_dcd, 0);
  EXPECT_EQ(line.chars_waiting(), 0);
  EXPECT_NO_THROW(line.send("gone", true));
}

// A pseudo-terminal's driver cannot wait for a modem-line change, as some serial
// drivers cannot: the watch says so on its descriptor at once, for the wait to fall
// back on looking every second, and stops cleanly.
TEST(ModemWatch, ADriverThatCannotWaitSaysSoOnItsDescriptor) {
  Pty pty;
  platform::ModemWatch watch(pty.slave.get(), TIOCM_CD);
  pollfd p{watch.poll_fd(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 5000), 1);
  EXPECT_FALSE(watch.driver_waits());
  watch.take_changes();
  EXPECT_EQ(::poll(&p, 1, 0), 0);
  watch.stop();
}

TEST(TtyLine, CloseKeepsTheLastReadingForTheCloseDown) {
  Pty pty;
  TtyLine line(pty.path, "2400");
  line.close();
  EXPECT_EQ(line.poll_fd(), -1);
  EXPECT_NE(line.modem_status() & platform::msr_dcd, 0);
  // Raising DTR after the close is the close-down's last step; without modem lines it
  // is remembered and nothing fails.
  line.set_modem_control(line.modem_control() | platform::mcr_dtr);
  EXPECT_NE(line.modem_control() & platform::mcr_dtr, 0);
}

TEST(TtyLine, APathThatIsNoTerminalOrMissingCannotBeOpened) {
  fakes::TempDir dir;
  dir.write("plain", "not a port");
  EXPECT_EQ(failure_code([&] { TtyLine line(dir.file("plain"), "2400"); }),
            platform::failure_device_unavailable);
  EXPECT_EQ(failure_code([&] { TtyLine line(dir.file("ttyS9"), "2400"); }), platform::failure_file_not_found);
}

TEST(StdioLine, ATerminalIsRawForTheVisitAndGivenBackAsFound) {
  Pty pty;
  const termios before = pty.settings();
  const int flags_before = ::fcntl(pty.slave.get(), F_GETFL);
  {
    platform::StdioLine line(pty.slave.get(), pty.slave.get());
    EXPECT_EQ(pty.settings().c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(pty.settings().c_oflag & OPOST, 0u);
    line.send("hi\r\n", false);
    EXPECT_EQ(pty.read_master(), "hi\r\n");
  }
  const termios after = pty.settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(::fcntl(pty.slave.get(), F_GETFL), flags_before);
}

TEST(StdioLine, OnPipesOutputIsImmediateAndEndOfInputLosesTheCarrier) {
  int in[2];
  int out[2];
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  UniqueFd in_read(in[0]), in_write(in[1]), out_read(out[0]), out_write(out[1]);
  platform::StdioLine line(in_read.get(), out_write.get());
  EXPECT_EQ(line.poll_fd(), in_read.get());
  line.send("Roll", true);
  char buffer[16];
  ASSERT_EQ(::read(out_read.get(), buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer, 5), "Roll\r");
  EXPECT_NE(line.modem_status() & platform::msr_dcd, 0);
  in_write.reset();
  EXPECT_EQ(line.modem_status() & platform::msr_dcd, 0);
}

}  // namespace
