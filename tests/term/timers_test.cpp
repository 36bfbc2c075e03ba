// Inactivity, the caller's time left with its warnings, and the carrier, on a test clock.
#include <gtest/gtest.h>

#include <ostream>

#include "support/term_rig.h"
#include "term/visit_end.h"

namespace {

const std::string red = "\x1b[1;31;40m";
const std::string yellow = "\x1b[1;33;40m";
const std::string cyan = "\x1b[1;36;40m";

TEST(Inactivity, ExactlyThreeHundredSecondsIsNotYetATimeout) {
  fakes::TermRig rig;
  rig.term.last_activity = rig.clock.seconds_since_midnight();
  rig.clock.advance(300);
  EXPECT_NO_THROW(rig.term.check_timers());
  rig.clock.advance(0.01);
  EXPECT_THROW(rig.term.check_timers(), term::LeaveDoor);
}

TEST(Inactivity, TimeoutLinesReachTheCallerBeforeLeaving) {
  fakes::TermRig rig;
  rig.make_remote();
  rig.term.output_line = "Select Bet  or  (?)  > ";
  rig.term.color_cyan();
  EXPECT_THROW(rig.term.read_answer(), term::LeaveDoor);
  const std::string sent = rig.take_sent();
  // The first empty line still carries the wait's cyan.
  const std::string tail = cyan + "\r\n\r" + yellow + "\r\n\r" + red + "\a" +
                           "Keyboard timeout after five minutes . . .\r\n\r" + yellow + "\r\n\r";
  ASSERT_GE(sent.size(), tail.size());
  EXPECT_EQ(sent.substr(sent.size() - tail.size()), tail);
}

TEST(Inactivity, MidnightInsideAWaitCountsForward) {
  fakes::TermRig rig;
  rig.clock.set(86400 - 10);
  rig.term.timers.door_start_time = rig.clock.seconds_since_midnight();
  rig.term.last_activity = rig.clock.seconds_since_midnight();
  rig.clock.advance(15);
  rig.term.check_timers();
  EXPECT_DOUBLE_EQ(rig.term.timers.idle_seconds, 15);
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
  fakes::TermRig rig;
  rig.term.timers.door_time_limit = GetParam().time_left;
  rig.term.last_activity = rig.clock.seconds_since_midnight();
  try {
    rig.term.check_timers();
  } catch (const term::LeaveDoor&) {
    EXPECT_EQ(GetParam().level, 5);
  }
  EXPECT_EQ(rig.term.timers.warning_level, GetParam().level);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, TimeWarnings,
                         ::testing::Values(Arming{301, 0}, Arming{300.5, 2}, Arming{121, 2}, Arming{120.9, 3},
                                           Arming{90, 3}, Arming{61, 3}, Arming{60.9, 4}, Arming{1, 4},
                                           Arming{0.9, 5}, Arming{-50, 5}));

TEST(TimeWarnings, ACallerWithNinetySecondsGetsTwoThenOneMinuteThenExpiry) {
  fakes::TermRig rig;
  rig.make_remote();
  rig.term.timers.door_time_limit = 90;
  rig.term.output_line = "? ";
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
  rig.term.timers.door_time_limit = 310;
  rig.line.type("1", 5);
  rig.line.type("2\r", 20);  // the warning falls due at 9 seconds, mid-answer
  rig.term.read_answer();
  std::string sent = rig.take_sent();
  EXPECT_LT(sent.find(cyan + "2"), sent.find("CAUTION: [5]"));
  EXPECT_EQ(rig.term.answer, "12");

  rig.term.timers.door_time_limit = rig.term.timers.time_in_door + 70;
  rig.line.type("3", 5);
  rig.line.type("4\r", 20);
  rig.term.read_answer();
  sent = rig.take_sent();
  // Shown at once, between the two keys, and the answer keeps both.
  EXPECT_LT(sent.find(cyan + "3"), sent.find("CAUTION: [1]"));
  EXPECT_LT(sent.find("CAUTION: [1]"), sent.find(cyan + "4"));
  EXPECT_EQ(rig.term.answer, "34");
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
  rig.term.output_line = "lost";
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
