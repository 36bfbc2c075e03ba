// Inactivity, the caller's time left with its warnings, and the carrier, on a test clock.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "support/term_rig.h"
#include "term/visit_end.h"
#include "term/visit_timers.h"
#include "term/watch.h"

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

// When the timers fall due next: just past the nearer of the inactivity limit and the
// next warning threshold, however far off that is.
struct Deadline {
  const char* what;
  double start;     // door start and the clock reading `elapsed` is counted from
  double limit;     // seconds in the door
  double elapsed;   // seconds since the start, now
  double idle;      // seconds since the last key, now
  double expected;  // seconds until the wake-up
};

TEST_F(Timers, TheNextWakeUpIsJustPastTheNearestDeadline) {
  const double late = 86400 - 10;  // 23:59:50
  for (const Deadline& d : {
           Deadline{"nothing near: the inactivity limit", noon, 3600, 10, 0, 300.01},
           Deadline{"inactivity", noon, 3600, 20.2, 299.7, 0.31},
           Deadline{"inactivity reached, not passed", noon, 3600, 20.2, 300, 0.01},
           Deadline{"five minutes left", noon, 321.6, 20.2, 0, 0.41},
           Deadline{"two minutes left", noon, 141.6, 20.2, 0, 0.41},
           Deadline{"one minute left", noon, 81.6, 20.2, 0, 0.41},
           Deadline{"expiry", noon, 21.6, 20.2, 0, 0.41},
           Deadline{"a threshold already passed", noon, 140.7, 20.2, 0, 59.51},
           Deadline{"a threshold after midnight", late, 316.4, 15, 0, 0.41},
           Deadline{"inactivity after midnight", late, 3600, 15, 299.7, 0.31},
       }) {
    const double now = std::fmod(d.start + d.elapsed, 86400.0);
    start(d.start, d.limit);
    timers.note_activity(std::fmod(now - d.idle + 86400.0, 86400.0));
    EXPECT_NEAR(timers.next_due_in(now), d.expected, 1e-6) << d.what;
  }
}

// How long a wait sleeps: until the timers, the next quarter hour (when a change of
// summer time can move the local clock), midnight and, only while a screen shows the
// status clock, its next minute.
struct Wake {
  const char* what;
  double now;
  bool clock_shown;
  double expected;
};

TEST_F(Timers, AWaitSleepsUntilTheNearestThingDue) {
  for (const Wake& w : {
           Wake{"the clock shown: its minute", noon + 10, true, 50.01},
           Wake{"the clock unseen: the inactivity limit", noon + 10, false, 300.01},
           Wake{"the quarter hour", noon + 800, false, 100.01},
           Wake{"midnight", 86400 - 30, false, 30.01},
           Wake{"the minute after midnight", 9.5, true, 50.51},
       }) {
    // Ten seconds into an hour's visit, a key just typed.
    start(std::fmod(w.now - 10 + 86400, 86400.0), 3600);
    timers.note_activity(w.now);
    EXPECT_NEAR(term::wake_in(w.now, timers, w.clock_shown), w.expected, 1e-6) << w.what;
  }
}

TEST_F(Timers, AWaitWokenAtItsDeadlineFindsTheWarningArmed) {
  // 301.4 seconds left: the five-minute warning is armed by the poll at the wake-up.
  start(noon, 321.6);
  const double now = noon + 20.2;
  EXPECT_EQ(timers.check(now), term::TimerEvent::none);
  EXPECT_FALSE(timers.warning_pending());
  const double woken = now + timers.next_due_in(now);
  EXPECT_EQ(timers.check(woken), term::TimerEvent::none);
  EXPECT_TRUE(timers.warning_pending());
  EXPECT_EQ(timers.warning_level(), 2);
  EXPECT_EQ(timers.take_warning_text(), "CAUTION: [5] minutes remaining before time expires ...");
  // Shown once: the text is handed over once, and the warning is not armed again.
  EXPECT_EQ(timers.take_warning_text(), "");
  timers.warning_shown();
  EXPECT_EQ(timers.check(woken + 1), term::TimerEvent::none);
  EXPECT_FALSE(timers.warning_pending());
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

TEST(Carrier, OutputBetweenLooksAsksTheLineNothingAndTheNextLookFindsTheLoss) {
  fakes::TermRig rig;
  rig.make_remote();
  rig.waiter.looks = false;
  const int checks = rig.line.carrier_checks;
  rig.term.set_output_line("one");
  rig.term.show_line();
  rig.term.show_text();
  EXPECT_EQ(rig.line.carrier_checks, checks);
  rig.line.drop_carrier();
  EXPECT_NO_THROW(rig.term.show_line());
  rig.waiter.looks = true;
  EXPECT_THROW(rig.term.show_line(), term::CarrierLost);
}

TEST(Carrier, TheHostsHangUpIsHeardOnEveryLine) {
  fakes::TermRig rig;
  rig.make_remote();
  rig.waiter.looks = false;
  rig.signals.hangup = true;
  EXPECT_THROW(rig.term.show_line(), term::CarrierLost);
}

TEST(Carrier, LocalModeNeverReadsTheCarrier) {
  fakes::TermRig rig;
  rig.line.drop_carrier();
  rig.term.attach_line(&rig.line);
  rig.keyboard.type("q\r");
  EXPECT_NO_THROW(rig.term.read_answer());
}

}  // namespace
