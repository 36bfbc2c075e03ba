// The inherited-descriptor line over socket pairs: whole sends, partial writes carried
// through, a vanished peer as a lost carrier, line errors as failure 57, and the telnet
// line on top of it.
#include "platform/line/fd_line.h"
#include "support/failure_code.h"
#include "support/sockets.h"

#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <span>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/line/telnet_line.h"
#include "platform/os/failure.h"
#include "platform/os/unique_fd.h"

namespace {

using platform::FdLine;
using platform::RuntimeFailure;
using platform::UniqueFd;

struct Pair {
  UniqueFd line_end;  // handed to the line, which then owns it
  UniqueFd peer;      // the caller's side
};

Pair socket_pair(int type = SOCK_STREAM) {
  int fds[2];
  EXPECT_EQ(::socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, fds), 0);
  return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

std::string read_some(int fd) {
  char buffer[4096];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

void write_all(int fd, const std::string& bytes) {
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

using fakes::failure_code;
using fakes::read_waiting;

TEST(FdLine, ReadsWhatTheCallerTypedWithoutWaiting) {
  Pair pair = socket_pair();
  FdLine line(pair.line_end.release());
  EXPECT_EQ(line.chars_waiting(), 0);  // returns at once with nothing sent
  write_all(pair.peer.get(), "t\r");
  ASSERT_EQ(line.chars_waiting(), 2);
  EXPECT_EQ(line.read_char(), 't');
  EXPECT_EQ(line.read_char(), '\r');
  EXPECT_EQ(line.chars_waiting(), 0);
  EXPECT_NE(line.modem_status() & platform::msr_dcd, 0);
}

TEST(FdLine, EachSendIsOneWriteWithTheLineEndInside) {
  // A packet socket keeps every write's bounds, so the peer sees one packet per write.
  Pair pair = socket_pair(SOCK_SEQPACKET);
  FdLine line(pair.line_end.release());
  line.send("\x1b[1;33;40mYour wallet\r\n", true);
  line.send("Bet? ", false);
  EXPECT_EQ(read_some(pair.peer.get()), "\x1b[1;33;40mYour wallet\r\n\r");
  EXPECT_EQ(read_some(pair.peer.get()), "Bet? ");
  // Parts leave together, joined, in the one write; empty ones leave nothing.
  const std::string_view parts[] = {"\x1b[1;37;40m", "", "A screen line", "\r\n"};
  line.send_parts(parts, true);
  line.send_parts(std::span(parts, 2), false);
  EXPECT_EQ(read_some(pair.peer.get()), "\x1b[1;37;40mA screen line\r\n\r");
  EXPECT_EQ(read_some(pair.peer.get()), "\x1b[1;37;40m");
}

TEST(FdLine, PartialWritesAreCompletedInOrder) {
  Pair pair = socket_pair();
  const int small = 4096;
  ::setsockopt(pair.line_end.get(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  FdLine line(pair.line_end.release());
  std::string screen(300000, ' ');
  for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<char>('a' + i % 26);
  std::string received;
  std::thread caller([&] {
    while (received.size() < screen.size() + 1) {
      const std::string got = read_some(pair.peer.get());
      if (got.empty()) break;
      received += got;
    }
  });
  line.send(screen, true);
  caller.join();
  EXPECT_EQ(received, screen + "\r");
}

TEST(FdLine, ALineThatTakesNothingFailsWith57) {
  Pair pair = socket_pair();
  // A stall limit of zero: the first time the full line refuses a byte is the failure,
  // which is what thirty seconds of refusal are on a real line.
  FdLine line(pair.line_end.release(), {.stall_limit = std::chrono::milliseconds(0)});
  EXPECT_EQ(failure_code([&] { line.send(std::string(1 << 22, 'x'), false); }), platform::failure_device_io);
}

// 40,000 numbered markers, so a byte sent twice or out of order shows.
std::string numbered_screen() {
  std::string screen;
  for (int i = 0; i < 40000; ++i) screen += "<" + std::to_string(i) + ">\xff";
  return screen;
}

TEST(FdLine, FinishingAStalledSendDeliversEveryByteOnceAndInOrder) {
  const std::string screen = numbered_screen();
  std::string doubled;  // the screen as telnet puts it on the wire
  for (char c : screen) doubled += c == '\xff' ? std::string("\xff\xff") : std::string(1, c);
  for (const auto& [telnet, in_parts] :
       {std::pair{false, false}, {false, true}, {true, false}, {true, true}}) {
    SCOPED_TRACE(std::string(telnet ? "telnet" : "plain") + (in_parts ? ", in parts" : ""));
    Pair pair = socket_pair();
    // A stall limit of zero: the line fails the moment it is full, as it would after
    // thirty seconds of a caller who does not read.
    auto wire = std::make_unique<FdLine>(pair.line_end.release(),
                                         platform::LineOptions{.stall_limit = std::chrono::milliseconds(0)});
    std::unique_ptr<platform::SerialLine> line = std::move(wire);
    if (telnet) line = std::make_unique<platform::TelnetLine>(std::move(line));
    const std::string offer = telnet ? read_waiting(pair.peer.get()) : "";
    // In parts, the line stops taking bytes somewhere in the long middle one.
    const std::string_view view(screen);
    const std::string_view parts[] = {view.substr(0, 7), view.substr(7, view.size() - 9),
                                      view.substr(view.size() - 2)};
    EXPECT_EQ(failure_code([&] { in_parts ? line->send_parts(parts, true) : line->send(screen, true); }),
              platform::failure_device_io);
    std::string received = read_waiting(pair.peer.get());
    ASSERT_LT(received.size(), screen.size());
    // The caller reads again; each retry goes on from where the line stopped taking bytes.
    int retries = 0;
    for (;; ++retries) {
      ASSERT_LT(retries, 1000);
      try {
        line->finish_send();
        break;
      } catch (const RuntimeFailure& failure) {
        ASSERT_EQ(failure.code(), platform::failure_device_io);
        received += read_waiting(pair.peer.get());
      }
    }
    received += read_waiting(pair.peer.get());
    EXPECT_TRUE(received == (telnet ? doubled : screen) + "\r") << received.size() << " bytes";
    line->finish_send();  // nothing is left to send
    line->send("next", false);
    EXPECT_EQ(read_waiting(pair.peer.get()), "next");
  }
}

TEST(FdLine, CarrierIsLostWhenTheCallerGoes) {
  Pair pair = socket_pair();
  FdLine line(pair.line_end.release());
  EXPECT_EQ(line.modem_status(), platform::msr_dcd);
  pair.peer.reset();
  EXPECT_EQ(line.modem_status() & platform::msr_dcd, 0);
  EXPECT_EQ(line.chars_waiting(), 0);
  // A send after the hang-up goes nowhere, as on a modem that has dropped the call;
  // it is the carrier check that ends the visit.
  EXPECT_NO_THROW(line.send("lost", true));
  EXPECT_EQ(line.modem_status() & platform::msr_dcd, 0);
}

TEST(FdLine, LookingAtTheCarrierLeavesTheInputWherePollSeesIt) {
  Pair pair = socket_pair();
  FdLine line(pair.line_end.release());
  EXPECT_EQ(line.chars_waiting(), 0);
  write_all(pair.peer.get(), "t");
  EXPECT_NE(line.modem_status() & platform::msr_dcd, 0);
  pollfd p{line.poll_fd(), POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 1);
  EXPECT_EQ(line.chars_waiting(), 1);
}

TEST(FdLine, ACallerThatStopsSendingIsGoneOnceAllItSentIsRead) {
  // A TCP caller's shutdown(SHUT_WR) shows no hang-up, only the end of its input.
  const fakes::LoopbackListener listener;
  UniqueFd client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_EQ(
      ::connect(client.get(), reinterpret_cast<const sockaddr*>(&listener.where), sizeof listener.where), 0);
  const int accepted = ::accept4(listener.fd.get(), nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(accepted, 0);
  FdLine line(accepted);
  write_all(client.get(), "q\r");
  ::shutdown(client.get(), SHUT_WR);
  pollfd p{accepted, POLLRDHUP, 0};
  ASSERT_EQ(::poll(&p, 1, 5000), 1);
  EXPECT_NE(line.modem_status() & platform::msr_dcd, 0);
  ASSERT_EQ(line.chars_waiting(), 2);
  EXPECT_EQ(line.read_char(), 'q');
  EXPECT_NE(line.modem_status() & platform::msr_dcd, 0);
  EXPECT_EQ(line.read_char(), '\r');
  EXPECT_EQ(line.modem_status() & platform::msr_dcd, 0);
}

TEST(FdLine, ResetBySendingIntoAClosedSocketIsALostCarrier) {
  Pair pair = socket_pair();
  FdLine line(pair.line_end.release());
  ::shutdown(pair.peer.get(), SHUT_RD);
  EXPECT_NO_THROW(line.send("x", false));
  EXPECT_EQ(line.modem_status() & platform::msr_dcd, 0);
}

TEST(FdLine, ReadAndWriteErrorsAreFailure57) {
  // A directory opened for reading fails both ways: EISDIR on read, EBADF on write.
  const int dir = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  FdLine line(dir);
  EXPECT_EQ(failure_code([&] { line.chars_waiting(); }), platform::failure_device_io);
  EXPECT_EQ(failure_code([&] { line.send("x", false); }), platform::failure_device_io);
}

TEST(FdLine, ADescriptorThatIsNotOpenIsFailure68) {
  int closed = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::close(closed);
  EXPECT_EQ(failure_code([&] { FdLine line(closed); }), platform::failure_device_unavailable);
}

// A host that names the wrong descriptor must not have the game written into a file,
// nor be told the caller hung up; /dev/zero would type for ever.
TEST(FdLine, ADescriptorThatCannotBeACallerIsFailure68) {
  char name[] = "/tmp/fd-line-XXXXXX";
  const UniqueFd file(::mkstemp(name));
  ::unlink(name);
  const UniqueFd null(::open("/dev/null", O_RDWR | O_CLOEXEC));
  const UniqueFd zero(::open("/dev/zero", O_RDWR | O_CLOEXEC));
  const fakes::LoopbackListener listener;
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const UniqueFd pipe_read(pipe_ends[0]);
  const UniqueFd pipe_write(pipe_ends[1]);
  for (const auto& [what, fd] :
       {std::pair{"a file", file.get()}, std::pair{"/dev/null", null.get()},
        std::pair{"/dev/zero", zero.get()}, std::pair{"a listener", listener.fd.get()},
        std::pair{"a pipe's reading end", pipe_read.get()},
        std::pair{"a pipe's writing end", pipe_write.get()}}) {
    SCOPED_TRACE(what);
    ASSERT_GE(fd, 0);
    // The line takes the descriptor only when it opens.
    const int copy = ::dup(fd);
    EXPECT_EQ(failure_code([&] { FdLine line(copy); }), platform::failure_device_unavailable);
    ::close(copy);
  }
  EXPECT_EQ(::lseek(file.get(), 0, SEEK_END), 0);  // nothing went into the file
  // The door's own standard error, whatever it is: its reports would go to the caller.
  EXPECT_EQ(failure_code([&] { FdLine line(STDERR_FILENO); }), platform::failure_device_unavailable);
  EXPECT_NE(::fcntl(STDERR_FILENO, F_GETFD), -1);  // and it stays open
}

TEST(FdLine, CloseClosesTheDescriptorAndKeepsTheCarrierReading) {
  Pair pair = socket_pair();
  const int fd = pair.line_end.release();
  FdLine line(fd);
  line.close();
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
  EXPECT_EQ(line.poll_fd(), -1);
  EXPECT_EQ(line.modem_status(), platform::msr_dcd);
  line.set_modem_control(line.modem_control() | platform::mcr_dtr);  // nothing to raise, and no failure
}

TEST(FdLine, SetsTcpNoDelayOnATcpConnection) {
  const fakes::LoopbackListener listener;
  UniqueFd client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_EQ(
      ::connect(client.get(), reinterpret_cast<const sockaddr*>(&listener.where), sizeof listener.where), 0);
  const int accepted = ::accept4(listener.fd.get(), nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(accepted, 0);

  FdLine line(accepted);
  int no_delay = 0;
  socklen_t size = sizeof no_delay;
  ASSERT_EQ(::getsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &no_delay, &size), 0);
  EXPECT_NE(no_delay, 0);
  line.send("echo", false);
  EXPECT_EQ(read_some(client.get()), "echo");
}

TEST(TelnetLine, NegotiationNeverReachesTheDoorAndIsAnswered) {
  Pair pair = socket_pair();
  platform::TelnetLine line(std::make_unique<FdLine>(pair.line_end.release()));
  EXPECT_EQ(read_some(pair.peer.get()), "\xff\xfb\x01\xff\xfb\x03");  // WILL ECHO, WILL SGA

  // A typical client's opening: agree, offer its window size and terminal type, then a key.
  write_all(pair.peer.get(), "\xff\xfd\x01\xff\xfd\x03\xff\xfb\x1f\xff\xfb\x18");
  EXPECT_EQ(line.chars_waiting(), 0);  // negotiation alone: nothing for the door
  EXPECT_EQ(read_some(pair.peer.get()), "\xff\xfe\x1f\xff\xfe\x18");  // DONT NAWS, DONT TTYPE

  write_all(pair.peer.get(), std::string("t\r\0", 3));
  ASSERT_EQ(line.chars_waiting(), 2);
  EXPECT_EQ(line.read_char(), 't');
  EXPECT_EQ(line.read_char(), '\r');
}

TEST(TelnetLine, OutputDoubles0xFFInOneWrite) {
  Pair pair = socket_pair(SOCK_SEQPACKET);
  platform::TelnetLine line(std::make_unique<FdLine>(pair.line_end.release()));
  read_some(pair.peer.get());  // the offer
  line.send(
      "\xff"
      "A",
      true);
  EXPECT_EQ(read_some(pair.peer.get()),
            "\xff\xff"
            "A\r");
}

TEST(TelnetLine, CarrierFollowsTheConnection) {
  Pair pair = socket_pair();
  platform::TelnetLine line(std::make_unique<FdLine>(pair.line_end.release()));
  EXPECT_NE(line.modem_status() & platform::msr_dcd, 0);
  pair.peer.reset();
  EXPECT_EQ(line.chars_waiting(), 0);
  EXPECT_EQ(line.modem_status() & platform::msr_dcd, 0);
}

}  // namespace
