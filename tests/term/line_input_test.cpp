// read_answer: the prompt, the echo, rub-out, the length limit and the keys it ignores.
#include <gtest/gtest.h>

#include <vector>

#include "support/term_rig.h"
#include "term/visit_end.h"

namespace {

const std::string yellow = "\x1b[1;33;40m";
const std::string red = "\x1b[1;31;40m";
const std::string cyan = "\x1b[1;36;40m";

struct RemoteInput : ::testing::Test {
  fakes::TermRig rig;
  void SetUp() override { rig.make_remote(); }
  std::string ask(const std::string& typed) {
    rig.line.type(typed);
    rig.term.color_red();
    rig.term.set_output_line("Amount  $");
    rig.term.read_answer();
    return rig.take_sent();
  }
};

TEST_F(RemoteInput, PromptEchoAndClosingLineEnd) {
  EXPECT_EQ(ask("12\r"), red + "Amount  $" + cyan + "1" + cyan + "2" + cyan + "\r" + "\r\n\r");
  EXPECT_EQ(rig.term.answer(), "12");
  EXPECT_EQ(rig.screen_text(1, 2), "Amount  $12\n\n");
}

TEST_F(RemoteInput, RubOutRemovesTheLastCharacterFromAnswerAndBothScreens) {
  const std::string sent = ask("123\b\r");
  EXPECT_EQ(rig.term.answer(), "12");
  EXPECT_NE(sent.find(cyan + "3\b \b"), std::string::npos);
  EXPECT_EQ(rig.screen_text(1, 1), "Amount  $12\n");
}

TEST_F(RemoteInput, RubOutOnAnEmptyAnswerDoesNothing) {
  EXPECT_EQ(ask("\x7f\b\r"), red + "Amount  $" + cyan + "\r" + "\r\n\r");
  EXPECT_EQ(rig.term.answer(), "");
}

TEST_F(RemoteInput, IgnoredKeysAreNeitherEchoedNorKept) {
  // ESC, TAB, other control characters and codes from 128 up; an ANSI cursor key
  // arrives as ESC followed by printable characters, which are kept.
  EXPECT_EQ(ask(std::string("\x1b\t\x01\x80\xff") + "\x1b[A\r"),
            red + "Amount  $" + cyan + "[" + cyan + "A" + cyan + "\r" + "\r\n\r");
  EXPECT_EQ(rig.term.answer(), "[A");
}

TEST_F(RemoteInput, The255thKeyIsEchoedNotKeptAndEndsTheAnswer) {
  const std::string sent = ask(std::string(255, 'x') + "tail\r");
  EXPECT_EQ(rig.term.answer(), std::string(254, 'x'));
  // One more line end than Enter gives: the show_line after the echoed key.
  const std::string end = cyan + "x" + cyan + "\r\n\r" + "\r\n\r";
  EXPECT_EQ(sent.substr(sent.size() - end.size()), end);
  // What was typed after it waits for the next question.
  rig.term.read_answer();
  EXPECT_EQ(rig.term.answer(), "tail");
}

TEST_F(RemoteInput, TheSysopsKeysReachTheAnswerAndTheCallerEvenWithTheDisplayOff) {
  rig.term.set_display(false);
  rig.keyboard.type("ok\r");
  rig.term.set_output_line("? ");
  rig.term.read_answer();
  EXPECT_EQ(rig.term.answer(), "ok");
  EXPECT_EQ(rig.take_sent(), yellow + "? " + cyan + "o" + cyan + "k" + cyan + "\r" + "\r\n\r");
  EXPECT_EQ(rig.screen_text(1, 1), "\n");
}

TEST_F(RemoteInput, EachKeyFromTheCallerCostsOneCarrierCheck) {
  // The prompt's own check, then one for each of the three keys: the check made before
  // a character is read stands for its echo as well.
  ask("12\r");
  EXPECT_EQ(rig.line.carrier_checks, 4);
}

TEST_F(RemoteInput, ACharacterArrivingWithTheCarrierGoneIsNeitherReadNorEchoed) {
  rig.line.type("12\r", 5);
  rig.line.drop_carrier_after(5);
  rig.term.set_output_line("Amount  $");
  EXPECT_THROW(rig.term.read_answer(), term::CarrierLost);
  EXPECT_EQ(rig.take_sent(), yellow + "Amount  $");
  EXPECT_EQ(rig.line.chars_waiting(), 3);
}

TEST_F(RemoteInput, AModemLineThatWakesNoWaitIsLookedAtEverySecondWhileTheCallerIsSilent) {
  rig.line.look_interval = 1;
  rig.line.drop_carrier_after(30);
  const double asked = rig.clock.since_start();
  rig.term.set_output_line("Amount  $");
  EXPECT_THROW(rig.term.read_answer(), term::CarrierLost);
  // Within a second of the drop, not at the inactivity limit minutes later.
  EXPECT_LE(rig.clock.since_start() - asked, 31.0);
  EXPECT_LE(rig.waiter.longest, 1.0);
}

TEST_F(RemoteInput, EnterAloneGivesAnEmptyAnswer) {
  ask("\r");
  EXPECT_EQ(rig.term.answer(), "");
}

TEST(LocalInput, LocalEchoFollowsTheDisplayFlagAlone) {
  fakes::TermRig rig;
  rig.term.set_display(false);
  rig.keyboard.type("ab\r");
  rig.term.set_output_line("Q ");
  rig.term.read_answer();
  EXPECT_EQ(rig.term.answer(), "ab");
  EXPECT_EQ(rig.screen_text(1, 1), "Q\n");  // the prompt is shown, the keys are not
  EXPECT_TRUE(rig.line.sent.empty());
}

TEST(LocalInput, ExtendedKeysAreIgnored) {
  fakes::TermRig rig;
  rig.keyboard.press(72);  // up arrow
  rig.keyboard.press(59);  // F1
  rig.keyboard.type("7\r");
  rig.term.read_answer();
  EXPECT_EQ(rig.term.answer(), "7");
}

TEST(Waiting, AnIdleWaitSleepsUntilTheNextThingDue) {
  // 300 seconds of nothing from noon: one sleep to the inactivity limit while nobody
  // sees the status clock, and one to each of its minutes while somebody does.
  struct Case {
    bool watched;
    std::vector<double> deadlines;
  };
  for (const Case& c : {
           Case{false, {300.01}},
           Case{true, {60.01, 60, 60, 60, 60}},
       }) {
    fakes::TermRig rig;
    rig.make_remote();
    rig.display.watched = c.watched;
    rig.term.set_output_line("? ");
    EXPECT_THROW(rig.term.read_answer(), term::LeaveDoor);
    ASSERT_EQ(rig.waiter.timeouts.size(), c.deadlines.size()) << c.watched;
    for (std::size_t i = 0; i < c.deadlines.size(); ++i) {
      EXPECT_NEAR(rig.waiter.timeouts[i], c.deadlines[i], 1e-6) << c.watched << " wait " << i;
    }
  }
}

TEST(Waiting, ASetClockIsSeenAtOnce) {
  // Two minutes into a wait the clock is set four minutes on: the caller has now been
  // idle for six, and the timeout comes without another sleep.
  fakes::TermRig rig;
  rig.make_remote();
  const double start = rig.clock.seconds_since_midnight();
  rig.waiter.set_clock_after(120, start + 360);
  rig.term.set_output_line("? ");
  EXPECT_THROW(rig.term.read_answer(), term::LeaveDoor);
  EXPECT_EQ(rig.waiter.waits, 1);
  EXPECT_EQ(rig.clock.seconds_since_midnight(), start + 360);
}

TEST(Waiting, TheHostsRequestToEndIsHeardWhileTheCallerTypesWithoutPause) {
  // Keys that never end the answer, all waiting at once: every pass has a character.
  std::string flood;
  for (int i = 0; i < 5000; ++i) flood += "x\b";
  fakes::TermRig rig;
  rig.make_remote();
  rig.line.type(flood);
  rig.signals.terminate = true;
  EXPECT_THROW(rig.term.read_answer(), term::LeaveDoor);
  EXPECT_EQ(rig.line.chars_waiting(), static_cast<int>(flood.size()));
}

TEST(Waiting, KeysTypedTogetherAtTheConsoleAreTakenWithoutWaiting) {
  fakes::TermRig rig;
  rig.keyboard.type("30\r");
  const double start = rig.clock.seconds_since_midnight();
  rig.term.read_answer();
  EXPECT_EQ(rig.term.answer(), "30");
  EXPECT_EQ(rig.waiter.waits, 0);
  EXPECT_EQ(rig.clock.seconds_since_midnight(), start);
}

TEST(Waiting, AKeyArrivingDuringAWaitIsTakenAtOnce) {
  fakes::TermRig rig;
  rig.make_remote();
  rig.line.type("y\r", 42.5);
  const double start = rig.clock.seconds_since_midnight();
  rig.term.read_answer();
  EXPECT_EQ(rig.term.answer(), "y");
  EXPECT_NEAR(rig.clock.seconds_since_midnight() - start, 42.5, 1e-6);
}

TEST(Waiting, AKeyTakenInDuringTheCarrierCheckIsReadWithoutSleeping) {
  // The pass finds nothing waiting, then the carrier check takes a key off the
  // descriptor into the line: the wait must read it, not sleep until its timeout.
  fakes::TermRig rig;
  rig.make_remote();
  rig.line.type("y\r", 30);
  rig.term.set_output_line("? ");
  // The first check is the prompt's, the second the first pass's.
  rig.line.arrive_during_carrier_check("n\r", 2);
  const double start = rig.clock.seconds_since_midnight();
  rig.term.read_answer();
  EXPECT_EQ(rig.term.answer(), "n");
  EXPECT_EQ(rig.clock.seconds_since_midnight(), start);
}

}  // namespace
