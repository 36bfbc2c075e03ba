// A caller who stops reading holds a send at a full line; the host's signals must still
// get through to it: a hang-up loses the carrier at once, and a request to end lets
// the line drop its output after a short while, its carrier kept. A caller who reads
// slowly but steadily is no stalled one, however long the screen.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/line/fd_line.h"
#include "platform/os/process_signals.h"
#include "platform/os/unique_fd.h"
#include "support/failure_code.h"
#include "support/sockets.h"

namespace {

using namespace std::chrono_literals;
using platform::FdLine;
using platform::UniqueFd;

// The host's signals as a pipe the test writes to: 'H' a hang-up, 'T' a request to end.
class PipeSignals : public platform::ProcessSignals {
 public:
  PipeSignals() {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    read_end_.reset(ends[0]);
    write_end_.reset(ends[1]);
  }
  void deliver(char signal) { EXPECT_EQ(::write(write_end_.get(), &signal, 1), 1); }
  bool hangup_received() override {
    drain();
    return hangup_;
  }
  bool terminate_received() override {
    drain();
    return terminate_;
  }
  int poll_fd() const override { return read_end_.get(); }

 private:
  void drain() {
    char c;
    while (::read(read_end_.get(), &c, 1) == 1) (c == 'H' ? hangup_ : terminate_) = true;
  }
  UniqueFd read_end_;
  UniqueFd write_end_;
  bool hangup_ = false;
  bool terminate_ = false;
};

using fakes::read_waiting;

// Bytes the caller's side has received and not read.
int queued(int fd) {
  int n = 0;
  ::ioctl(fd, FIONREAD, &n);
  return n;
}

constexpr auto long_stall = 10s;  // far longer than any of these sends may take

struct StalledLine : ::testing::Test {
  PipeSignals signals;
  UniqueFd peer;
  std::unique_ptr<FdLine> line;
  std::string screen = std::string(4 << 20, 'x');  // far more than a socket holds

  void SetUp() override {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    peer.reset(fds[1]);
    const int small = 65536;
    ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    line = std::make_unique<FdLine>(
        fds[0], platform::LineOptions{.signals = &signals, .stall_limit = long_stall, .leave_limit = 50ms});
  }

  // Sends the screen to a caller who does not read, the signal coming once the line is
  // full; returns how long the send took.
  std::chrono::steady_clock::duration send_with_signal(char signal) {
    std::thread host([&] {
      const auto give_up = std::chrono::steady_clock::now() + 5s;
      while (queued(peer.get()) < 16384 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(1ms);
      }
      signals.deliver(signal);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(line->send(screen, true));
    const auto took = std::chrono::steady_clock::now() - start;
    host.join();
    return took;
  }
};

TEST_F(StalledLine, AHangUpLosesTheCarrierAtOnce) {
  EXPECT_LT(send_with_signal('H'), long_stall / 2);
  EXPECT_EQ(line->modem_status() & platform::msr_dcd, 0);
  read_waiting(peer.get());
  line->send("after", false);
  EXPECT_EQ(read_waiting(peer.get()), "");
}

TEST_F(StalledLine, ARequestToEndDropsTheOutputAndKeepsTheCarrier) {
  EXPECT_LT(send_with_signal('T'), long_stall / 2);
  EXPECT_NE(line->modem_status() & platform::msr_dcd, 0);
  const std::string received = read_waiting(peer.get());
  EXPECT_LT(received.size(), screen.size());
  EXPECT_EQ(received, screen.substr(0, received.size()));
  // The line has room again, but what follows goes nowhere and returns at once.
  const auto start = std::chrono::steady_clock::now();
  line->send(screen, true);
  line->send("Leaving", true);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(read_waiting(peer.get()), "");
  // The caller's keys still arrive.
  ASSERT_EQ(::write(peer.get(), "q\r", 2), 2);
  EXPECT_EQ(line->chars_waiting(), 2);
}

TEST_F(StalledLine, ALineThatTakesTheBytesGetsThemAllAfterARequestToEnd) {
  signals.deliver('T');
  line->send("     Leaving The DICEY table...", true);
  EXPECT_EQ(read_waiting(peer.get()), "     Leaving The DICEY table...\r");
  EXPECT_NE(line->modem_status() & platform::msr_dcd, 0);
}

// A caller reading a steady trickle, far too little in a stall limit for a write of a
// long line to go through whole, but plenty for the line's queue to shrink.
TEST(SlowCaller, ReadingSteadilyKeepsTheLineThroughAScreenLongerThanTheLineHolds) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  UniqueFd peer(fds[1]);
  const int small = 65536;
  ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  FdLine line(fds[0], platform::LineOptions{.stall_limit = 200ms});
  std::string screen;
  for (int i = 0; screen.size() < 256 * 1024; ++i) screen += "<" + std::to_string(i) + ">";
  std::string received;
  std::thread caller([&] {
    char chunk[256];
    while (received.size() < screen.size() + 1) {
      const ssize_t n = ::read(peer.get(), chunk, sizeof chunk);
      if (n <= 0) break;
      received.append(chunk, static_cast<std::size_t>(n));
      std::this_thread::sleep_for(2ms);
    }
  });
  EXPECT_EQ(fakes::failure_code([&] { line.send(screen, true); }), 0);
  EXPECT_NE(line.modem_status() & platform::msr_dcd, 0);
  line.close();
  caller.join();
  ASSERT_EQ(received.size(), screen.size() + 1);
  EXPECT_TRUE(received == screen + "\r") << "the screen arrived changed";
}

TEST(SlowCaller, ACallerWhoReadsNothingStillStallsTheLine) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  UniqueFd peer(fds[1]);
  FdLine line(fds[0], platform::LineOptions{.stall_limit = 200ms});
  EXPECT_EQ(fakes::failure_code([&] { line.send(std::string(4 << 20, 'x'), true); }),
            platform::failure_device_io);
}

}  // namespace
