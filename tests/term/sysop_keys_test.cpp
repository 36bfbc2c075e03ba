// The sysop's F8, F9 and F10 with a scripted console, and the chat.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/term_rig.h"
#include "term/visit_end.h"

namespace {

const std::string yellow = "\x1b[1;33;40m";
const std::string cyan = "\x1b[1;36;40m";
const std::string white = "\x1b[1;37;40m";
const std::string green = "\x1b[1;32;40m";

struct SysopKeys : ::testing::Test {
  fakes::TermRig rig;
  void SetUp() override {
    rig.make_remote();
    rig.term.enable_sysop_keys();
    rig.term.set_program("DICEY", "");
  }
};

TEST_F(SysopKeys, F8InterruptsAWait) {
  rig.line.type("12");
  rig.keyboard.press(platform::scan_f8, 3);
  rig.term.set_output_line("Amount  $");
  EXPECT_THROW(rig.term.read_answer(), term::SysopReturn);
}

TEST_F(SysopKeys, F9TwiceBlanksThenRestoresTheLocalScreen) {
  rig.term.set_output_line("some output");
  rig.term.show_line();
  rig.take_sent();
  rig.keyboard.press(platform::scan_f9);
  rig.term.notice_sysop_keys();
  EXPECT_FALSE(rig.term.display_on());
  EXPECT_EQ(rig.screen_text(1, 25), std::string(25, '\n'));
  EXPECT_EQ(rig.take_sent(), "");  // the caller's screen is left alone

  rig.keyboard.press(platform::scan_f9);
  rig.term.notice_sysop_keys();
  EXPECT_TRUE(rig.term.display_on());
  EXPECT_EQ(rig.take_sent(), yellow + "\f\r\n\r");
  EXPECT_EQ(rig.screen_text(1, 2), "Display ON\n\n");
  EXPECT_NE(rig.screen.row_text(24).find("DICEY"), std::string::npos);
}

TEST_F(SysopKeys, AnF9PressedWhileItsHandlerRunsIsActedOnAfterIt) {
  rig.term.set_display(false);
  // Both presses wait together: the second waits for the first handler to end.
  rig.keyboard.press(platform::scan_f9);
  rig.keyboard.press(platform::scan_f9);
  rig.term.notice_sysop_keys();
  EXPECT_FALSE(rig.term.display_on());
  EXPECT_EQ(rig.screen_text(1, 25), std::string(25, '\n'));
  EXPECT_EQ(rig.take_sent(), yellow + "\f\r\n\r");
}

TEST_F(SysopKeys, F9WithALocalCallerStillShowsEverything) {
  rig.term.set_local_mode(true);
  rig.keyboard.press(platform::scan_f9);
  rig.term.notice_sysop_keys();
  EXPECT_FALSE(rig.term.display_on());
  rig.term.set_output_line("still shown");
  rig.term.show_line();
  EXPECT_EQ(rig.screen_text(1, 1), "still shown\n");
}

TEST_F(SysopKeys, KeysBeforeTheyAreSwitchedOnAreIgnored) {
  fakes::TermRig fresh;
  fresh.make_remote();
  fresh.keyboard.press(platform::scan_f8);
  fresh.keyboard.press(platform::scan_f10);
  fresh.keyboard.type(
      "\x1b"
      "5\r");  // Esc outside a chat is an ignored key
  fresh.term.read_answer();
  EXPECT_EQ(fresh.term.answer(), "5");
}

TEST_F(SysopKeys, F10IsNeverOnForALocalCaller) {
  rig.term.set_local_mode(true);
  rig.keyboard.press(platform::scan_f10);
  rig.keyboard.type("t\r");
  rig.term.read_answer();
  EXPECT_EQ(rig.term.answer(), "t");
  EXPECT_FALSE(rig.term.chat_active());
}

TEST_F(SysopKeys, AChatEchoesBothSidesAndReturnsToTheWaitWithAnEmptyAnswer) {
  rig.clock.set(14 * 3600 + 5 * 60);
  rig.term.set_door_start(rig.clock.seconds_since_midnight());
  rig.term.set_shown_time("14:05:00");
  rig.line.type("2");                         // half an amount
  rig.keyboard.press(platform::scan_f10, 1);  // the sysop opens a chat
  rig.line.type("hi\x1b\r", 2);               // the caller's Esc is ignored
  rig.keyboard.type("yo\r", 3);
  rig.keyboard.type("\x1b", 4);  // the sysop closes it
  rig.line.type("25\r", 5);
  rig.term.set_output_line("Amount  $");
  rig.term.color_cyan();
  rig.term.read_answer();
  EXPECT_EQ(rig.term.answer(), "25");
  EXPECT_FALSE(rig.term.chat_active());

  const std::string sent = rig.take_sent();
  const std::string chat = white + "\a\r\nSysop CHAT active at 14:05\r\n\r" + yellow + "\r\n\r" + cyan + "h" +
                           cyan + "i" + cyan + "\r\n\r" + cyan + "y" + cyan + "o" + cyan + "\r\n\r" + white +
                           "\r\nSysop CHAT ended at 14:05\r\n\r" + yellow + "\r\n\r" + yellow +
                           "The DOOR program has been resumed . . .\r\n\r" + yellow + "\r\n\r";
  EXPECT_NE(sent.find(chat), std::string::npos) << sent;
  // The prompt is not shown again after the chat.
  EXPECT_EQ(sent.find("Amount"), sent.rfind("Amount"));
}

TEST_F(SysopKeys, F8DuringAChatSendsTheCallerBack) {
  rig.keyboard.press(platform::scan_f10);
  rig.keyboard.press(platform::scan_f8, 2);
  EXPECT_THROW(rig.term.read_answer(), term::SysopReturn);
}

TEST_F(SysopKeys, AChatIsSubjectToTheInactivityTimeout) {
  rig.keyboard.press(platform::scan_f10, 100);
  const double start = rig.clock.seconds_since_midnight();
  EXPECT_THROW(rig.term.read_answer(), term::LeaveDoor);
  EXPECT_NEAR(rig.clock.seconds_since_midnight() - start, 400, 1.0);
}

// A sysop key pressed while a line is being shown, or at the wait after it. The line
// goes out whole, in its colours, on both screens; the key acts once the door is
// between two steps, where the wait takes it as it takes a key pressed there.
enum class Pressed { at_text, at_line, at_wait };

struct KeyAtALine {
  const char* key;
  char scan;
  bool display_on;    // before the key
  std::string after;  // what the caller receives from the wait, the key's effect included
  Pressed pressed;
};

void PrintTo(const KeyAtALine& c, std::ostream* out) {
  const char* const places[] = {"at the line's first piece", "at the line's end", "at the wait after it"};
  *out << c.key << (c.display_on ? " with the display on " : " with the display off ")
       << places[static_cast<int>(c.pressed)];
}

class SysopKeyAtALine : public ::testing::TestWithParam<KeyAtALine> {};

TEST_P(SysopKeyAtALine, TheLineReachesBothScreensWholeThenTheKeyActs) {
  const KeyAtALine& c = GetParam();
  fakes::TermRig rig;
  rig.make_remote();
  rig.term.enable_sysop_keys();
  rig.term.set_display(c.display_on);
  rig.line.type("5\r");
  rig.term.read_answer();  // an earlier question has switched F10 on
  rig.take_sent();

  rig.keyboard.press(c.scan, c.pressed == Pressed::at_wait ? 1 : 0);
  rig.waiter.looks = c.pressed != Pressed::at_line;
  rig.term.set_colour(term::Colour::green);
  rig.term.set_output_line("You WIN ");
  rig.term.show_text();
  rig.waiter.looks = true;
  rig.term.color_white();
  rig.term.set_output_line("$20 on the Field");
  rig.term.show_line();
  EXPECT_EQ(rig.take_sent(), green + "You WIN " + white + "$20 on the Field\r\n\r");
  EXPECT_EQ(rig.term.display_on(), c.display_on);
  EXPECT_FALSE(rig.term.chat_active());
  if (c.display_on) {
    EXPECT_EQ(rig.screen_text(2, 2), "You WIN $20 on the Field\n");
    EXPECT_EQ(rig.screen.cell(2, 1).attr, 0x0A);
    EXPECT_EQ(rig.screen.cell(2, 9).attr, 0x0F);
  }

  rig.keyboard.type("\x1b", 2);  // closes a chat; outside one, an ignored key
  rig.line.type("\r", 3);
  rig.term.set_output_line("Amount  $");
  if (c.scan == platform::scan_f8) {
    EXPECT_THROW(rig.term.read_answer(), term::SysopReturn);
  } else {
    rig.term.read_answer();
    EXPECT_EQ(rig.term.display_on(), c.display_on != (c.scan == platform::scan_f9));
  }
  EXPECT_EQ(rig.take_sent(), yellow + "Amount  $" + c.after);
}

const std::string answered = cyan + "\r\r\n\r";
const std::string chat = white + "\a\r\nSysop CHAT active at 12:00\r\n\r" + yellow + "\r\n\r" + white +
                         "\r\nSysop CHAT ended at 12:00\r\n\r" + yellow + "\r\n\r" + yellow +
                         "The DOOR program has been resumed . . .\r\n\r" + yellow + "\r\n\r";

std::vector<KeyAtALine> keys_at_a_line() {
  const KeyAtALine keys[] = {
      {"F8", platform::scan_f8, true, "", {}},
      {"F9", platform::scan_f9, true, answered, {}},
      {"F9", platform::scan_f9, false, cyan + "\f\r\n\r" + answered, {}},
      {"F10", platform::scan_f10, true, chat + answered, {}},
  };
  std::vector<KeyAtALine> cases;
  for (Pressed pressed : {Pressed::at_text, Pressed::at_line, Pressed::at_wait}) {
    for (KeyAtALine c : keys) {
      c.pressed = pressed;
      cases.push_back(c);
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryKey, SysopKeyAtALine, ::testing::ValuesIn(keys_at_a_line()));

// The sysop's F10 comes while a long line is being written. The line leaves whole, in one
// write; the press waits as a request through the steps outside any wait, and the chat
// then opens in the next wait for the caller, which goes round in it until the Esc and
// then collects the answer, the prompt shown once.
TEST_F(SysopKeys, F10DuringALongLineOpensTheChatInTheNextWaitAfterTheWholeLine) {
  rig.line.type("5\r");
  rig.term.read_answer();  // an earlier question has switched F10 on
  rig.take_sent();

  const std::string long_line(200, '#');
  rig.keyboard.press(platform::scan_f10);
  rig.term.color_white();
  rig.term.set_output_line(long_line);
  rig.term.show_line();
  rig.term.notice_sysop_keys();  // a step between two steps, outside any wait
  EXPECT_EQ(rig.line.writes, std::vector<std::string>{white + long_line + "\r\n\r"});
  EXPECT_FALSE(rig.term.chat_active());
  rig.take_sent();

  rig.keyboard.type("hi\r", 1);
  rig.keyboard.press(platform::scan_f9, 2);  // the display goes off in the chat
  rig.keyboard.type("\x1b", 3);
  rig.line.type("7\r", 4);
  rig.term.set_output_line("Amount  $");
  rig.term.read_answer();
  EXPECT_EQ(rig.term.answer(), "7");
  EXPECT_FALSE(rig.term.chat_active());
  EXPECT_FALSE(rig.term.display_on());
  const std::string opened = white + "\a\r\nSysop CHAT active at 12:00\r\n\r" + yellow + "\r\n\r";
  const std::string typed = cyan + "h" + cyan + "i" + cyan + "\r\n\r";
  const std::string closed = white + "\r\nSysop CHAT ended at 12:00\r\n\r" + yellow + "\r\n\r" + yellow +
                             "The DOOR program has been resumed . . .\r\n\r" + yellow + "\r\n\r";
  EXPECT_EQ(rig.take_sent(), yellow + "Amount  $" + opened + typed + closed + cyan + "7" + cyan + "\r\r\n\r");
}

}  // namespace
