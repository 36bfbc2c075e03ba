// The host's signals: each noticed, each waking a poll on poll_fd(), SIGPIPE harmless,
// and the handlers that were there before put back.
#include "platform/posix_signals.h"

#include <poll.h>
#include <signal.h>

#include <gtest/gtest.h>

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
