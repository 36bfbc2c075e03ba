// The host's signals: each noticed, each waking a poll on poll_fd(), SIGPIPE and a
// file past the size limit harmless, and the handlers that were there before put back.
#include "platform/os/posix_signals.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "child_process.h"

namespace {

using platform::PosixSignals;

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

TEST(PosixSignals, HangupIsNoticedAndWakesTheWait) {
  PosixSignals signals;
  EXPECT_FALSE(readable(signals.poll_fd()));
  EXPECT_FALSE(signals.hangup_received());
  ::raise(SIGHUP);
  EXPECT_TRUE(readable(signals.poll_fd()));
  EXPECT_TRUE(signals.hangup_received());
  EXPECT_FALSE(signals.terminate_received());
  // Asking drains the wake-up, so the next wait blocks again; the answer stays.
  EXPECT_FALSE(readable(signals.poll_fd()));
  EXPECT_TRUE(signals.hangup_received());
  // A later signal wakes the wait again, and is drained in turn.
  ::raise(SIGTERM);
  EXPECT_TRUE(readable(signals.poll_fd()));
  EXPECT_TRUE(signals.hangup_received());
  EXPECT_FALSE(readable(signals.poll_fd()));
  EXPECT_TRUE(signals.terminate_received());
}

TEST(PosixSignals, TerminateAndInterruptAskTheDoorToEnd) {
  for (int signo : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signo);
    PosixSignals signals;
    ::raise(signo);
    EXPECT_TRUE(readable(signals.poll_fd()));
    EXPECT_TRUE(signals.terminate_received());
    EXPECT_FALSE(signals.hangup_received());
  }
}

TEST(PosixSignals, SigpipeDoesNotEndTheProcess) {
  PosixSignals signals;
  ::raise(SIGPIPE);
  EXPECT_FALSE(signals.hangup_received());
  EXPECT_FALSE(signals.terminate_received());
}

// A host's file size limit (ulimit -f) is a full disk to the door: the write fails,
// and the door goes on to save, report and log instead of being ended in the middle.
TEST(PosixSignals, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProcess) {
  char name[] = "/tmp/posix-signals-XXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  ::unlink(name);
  const int status = testing_child::run_in_child([fd] {
    PosixSignals signals;
    const rlimit limit{4, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 97;
    const bool failed = ::write(fd, "too long", 8) == 4 && ::write(fd, "long", 4) < 0 && errno == EFBIG;
    return failed ? 0 : 1;
  });
  ::close(fd);
  EXPECT_EQ(status, 0);
}

int earlier_hangups = 0;
void count_hangup(int) {
  ++earlier_hangups;
}

TEST(PosixSignals, PutsBackTheHandlersItFound) {
  struct sigaction mine {};
  mine.sa_handler = count_hangup;
  struct sigaction before {};
  struct sigaction pipe_before {};
  ASSERT_EQ(::sigaction(SIGHUP, &mine, &before), 0);
  ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &pipe_before), 0);
  {
    PosixSignals signals;
    ::raise(SIGHUP);
    EXPECT_EQ(earlier_hangups, 0);
  }
  ::raise(SIGHUP);
  EXPECT_EQ(earlier_hangups, 1);
  struct sigaction pipe_action {};
  ::sigaction(SIGPIPE, nullptr, &pipe_action);
  EXPECT_EQ(pipe_action.sa_handler, pipe_before.sa_handler);
  ::sigaction(SIGHUP, &before, nullptr);

  PosixSignals next;  // a new one starts with nothing received
  EXPECT_FALSE(next.hangup_received());
}

}  // namespace
