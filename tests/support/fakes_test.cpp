// The fakes themselves: whatever the door asks of them, a wait on the test clock either
// lets time pass or fails the test, and scripted input arrives when it is due.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/fakes.h"

namespace {

struct Fakes {
  fakes::TestClock clock;
  fakes::ScriptedLine line{clock};
  fakes::ScriptedKeyboard keyboard{clock};
  fakes::FakeWaiter waiter{clock};
  Fakes() {
    waiter.watch(&line);
    waiter.watch(&keyboard);
  }
};

TEST(TestClock, AStepBelowTheReadingsPrecisionStillMovesIt) {
  for (double start : {0.5, 12 * 3600.0, 86400 - 1e-3}) {
    SCOPED_TRACE(start);
    fakes::TestClock clock(start);
    const double before = clock.seconds_since_midnight();
    clock.advance(1e-300);
    EXPECT_NE(clock.seconds_since_midnight(), before);
  }
  fakes::TestClock clock(12 * 3600.0);
  clock.advance(0);
  EXPECT_EQ(clock.seconds_since_midnight(), 12 * 3600.0);
}

TEST(FakeWaiter, ATinyTimeoutLetsTimePass) {
  Fakes f;
  const double before = f.clock.seconds_since_midnight();
  f.waiter.wait({}, 1e-13);
  EXPECT_GT(f.clock.seconds_since_midnight(), before);
}

TEST(Scripted, InputDueAfterMidnightArrivesWithTheWrappedClock) {
  Fakes f;
  f.clock.set(86400 - 10);
  f.line.type("L", 20);
  f.keyboard.type("K", 30);
  f.waiter.wait({}, 60);
  EXPECT_EQ(f.clock.seconds_since_midnight(), 10);
  EXPECT_EQ(f.line.chars_waiting(), 1);
  EXPECT_EQ(f.line.read_char(), 'L');
  EXPECT_EQ(f.keyboard.poll_key(), "");
  f.waiter.wait({}, 60);
  EXPECT_EQ(f.clock.seconds_since_midnight(), 20);
  EXPECT_EQ(f.keyboard.poll_key(), "K");
}

TEST(FakeWaiter, AWaitThatCannotProgressFailsTheTest) {
  // Input due now that nobody reads: every wait returns at once.
  Fakes f;
  f.line.type("x");
  bool thrown = false;
  EXPECT_NONFATAL_FAILURE(
      {
        try {
          for (int i = 0; i < 10 * fakes::FakeWaiter::spin_limit; ++i) f.waiter.wait({}, 5);
        } catch (const std::runtime_error&) {
          thrown = true;
        }
      },
      "without letting time pass");
  EXPECT_TRUE(thrown);
}

}  // namespace
