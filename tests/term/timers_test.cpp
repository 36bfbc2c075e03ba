// Inactivity, the caller's time left with its warnings, and the carrier, on a test clock.
#include <gtest/gtest.h>

#include <ostream>

#include "support/term_rig.h"
#include "term/visit_end.h"
#include "term/visit_timers.h"

namespace {

const std::string red = "\x1b[1;31;40m";
const std::string yellow = "\x1b[1;33;40m";
const std::string cyan = "\x1b[1;36;40m";

// The timers on their own, started at noon with an hour in the door.
struct Timers : ::testing::Test {
  static constexpr double noon = 12 * 3600.0;
  term::VisitTimers timers;
  Timers() { start(noon, 3600); }
  void start(double at, double limit) {
    timers.set_door_start(at);
    timers.set_time_limit(limit);
    timers.note_activity(at);
  }
};

TEST_F(Timers, ExactlyThreeHundredIdleSecondsIsNotYetATimeout) {
  EXPECT_EQ(timers.check(noon + 300), term::TimerEvent::none);
  EXPECT_EQ(timers.check(noon + 300.01), term::TimerEvent::inactivity_timeout);
  // An accepted key puts it off.
  timers.note_activity(noon + 200);
  EXPECT_EQ(timers.check(noon + 500), term::TimerEvent::none);
}

TEST(Inactivity, TimeoutLinesReachTheCallerBeforeLeaving) {
  fakes::TermRig rig;
  rig.make_remote();
  rig.term.set_output_line("Select Bet  or  (?)  > ");
  rig.term.color_cyan();
  EXPECT_THROW(rig.term.read_answer(), term::LeaveDoor);
  const std::string sent = rig.take_sent();
  // The first empty line still carries the wait's cyan.
  const std::string tail = cyan + "\r\n\r" + yellow + "\r\n\r" + red + "\a" +
                           "Keyboard timeout after five minutes . . .\r\n\r" + yellow + "\r\n\r";
  ASSERT_GE(sent.size(), tail.size());
  EXPECT_EQ(sent.substr(sent.size() - tail.size()), tail);
}

TEST_F(Timers, MidnightInsideAWaitCountsForward) {
  start(86400 - 10, 3600);
  EXPECT_DOUBLE_EQ(timers.idle_seconds(5), 15);
  EXPECT_DOUBLE_EQ(timers.time_in_door(5), 15);
  EXPECT_DOUBLE_EQ(timers.time_left(5), 3600 - 15);
  EXPECT_EQ(timers.check(5), term::TimerEvent::none);
  EXPECT_EQ(timers.check(290.5), term::TimerEvent::inactivity_timeout);  // 300.5 s after 23:59:50
}

TEST(Inactivity, IgnoredKeysDoNotPutOffTheTimeout) {
  fakes::TermRig rig;
  rig.make_remote();
  for (int i = 1; i <= 6; ++i) rig.line.type("\x1b\t", 60.0 * i);
  for (int i = 1; i <= 6; ++i) rig.keyboard.press(72, 60.0 * i - 30);
  const double start = rig.clock.seconds_since_midnight();
  EXPECT_THROW(rig.term.read_answer(), term::LeaveDoor);
  EXPECT_NEAR(rig.clock.seconds_since_midnight() - start, 300, 1.0);
}

struct Arming {
  double time_left;
  int level;
};

void PrintTo(const Arming& a, std::ostream* out) {
  *out << a.time_left << " s left, level " << a.level;
}

class TimeWarnings : public ::testing::TestWithParam<Arming> {};

TEST_P(TimeWarnings, TheMostUrgentThresholdBelowTimeLeftIsArmed) {
  const double now = 12 * 3600.0;
  term::VisitTimers timers;
  timers.set_door_start(now);
  timers.set_time_limit(GetParam().time_left);
  timers.note_activity(now);
  const term::TimerEvent expected = GetParam().level == 5   ? term::TimerEvent::time_expired
                                    : GetParam().level == 4 ? term::TimerEvent::warning_now
                                                            : term::TimerEvent::none;
  EXPECT_EQ(timers.check(now), expected);
  EXPECT_EQ(timers.warning_level(), GetParam().level);
  EXPECT_EQ(timers.warning_pending(), GetParam().level != 0);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, TimeWarnings,
                         ::testing::Values(Arming{301, 0}, Arming{300.5, 2}, Arming{121, 2}, Arming{120.9, 3},
                                           Arming{90, 3}, Arming{61, 3}, Arming{60.9, 4}, Arming{1, 4},
                                           Arming{0.9, 5}, Arming{-50, 5}));

TEST(TimeWarnings, ACallerWithNinetySecondsGetsTwoThenOneMinuteThenExpiry) {
  fakes::TermRig rig;
  rig.make_remote();
  rig.term.set_time_limit(90);
  rig.term.set_output_line("? ");
  // The caller keeps typing, so inactivity never strikes.
  for (int i = 1; i <= 10; ++i) rig.line.type("x", 10.0 * i);
  EXPECT_THROW(rig.term.read_answer(), term::LeaveDoor);
  const std::string sent = rig.take_sent();
  const auto two = sent.find("CAUTION: [2] minutes remaining before time expires ...");
  const auto one = sent.find("CAUTION: [1] minute remaining before time expires ...");
  const auto expired = sent.find("Sorry but your time has expired!");
  EXPECT_EQ(sent.find("CAUTION: [5]"), std::string::npos);
  ASSERT_NE(two, std::string::npos);
  ASSERT_NE(one, std::string::npos);
  ASSERT_NE(expired, std::string::npos);
  EXPECT_LT(two, one);
  EXPECT_LT(one, expired);
  EXPECT_NE(sent.find(red + "\aSorry but your time has expired!\r\n\r"), std::string::npos);
}

TEST(TimeWarnings, AFiveMinuteWarningWaitsForTheAnswerButTheOneMinuteWarningDoesNot) {
  fakes::TermRig rig;
  rig.make_remote();
  rig.term.set_time_limit(310);
  rig.line.type("1", 5);
  rig.line.type("2\r", 20);  // the warning falls due at 9 seconds, mid-answer
  rig.term.read_answer();
  std::string sent = rig.take_sent();
  EXPECT_LT(sent.find(cyan + "2"), sent.find("CAUTION: [5]"));
  EXPECT_EQ(rig.term.answer(), "12");

  rig.term.set_time_limit(rig.term.timers().time_in_door(rig.clock.seconds_since_midnight()) + 70);
  rig.line.type("3", 5);
  rig.line.type("4\r", 20);
  rig.term.read_answer();
  sent = rig.take_sent();
  // Shown at once, between the two keys, and the answer keeps both.
  EXPECT_LT(sent.find(cyan + "3"), sent.find("CAUTION: [1]"));
  EXPECT_LT(sent.find("CAUTION: [1]"), sent.find(cyan + "4"));
  EXPECT_EQ(rig.term.answer(), "34");
}

TEST(Carrier, StatusReadingsBelow127AreALostCarrier) {
  struct Case {
    int msr;
    bool lost;
  };
  for (const Case& c : {Case{0x7F, false}, Case{0x80, false}, Case{0xFF, false}, Case{0x7E, true},
                        Case{0x3F, true}, Case{0x00, true}}) {
    fakes::TermRig rig;
    rig.make_remote();
    rig.line.msr_override = c.msr;
    if (c.lost) {
      EXPECT_THROW(rig.term.check_carrier(), term::CarrierLost) << c.msr;
    } else {
      EXPECT_NO_THROW(rig.term.check_carrier()) << c.msr;
    }
  }
}

TEST(Carrier, LossDuringOutputSendsNothingMore) {
  fakes::TermRig rig;
  rig.make_remote();
  rig.line.drop_carrier();
  rig.term.set_output_line("lost");
  EXPECT_THROW(rig.term.show_line(), term::CarrierLost);
  EXPECT_TRUE(rig.line.sent.empty());
}

TEST(Carrier, LocalModeNeverReadsTheCarrier) {
  fakes::TermRig rig;
  rig.line.drop_carrier();
  rig.term.attach_line(&rig.line);
  rig.keyboard.type("q\r");
  EXPECT_NO_THROW(rig.term.read_answer());
}

}  // namespace
