// The sysop's status rows: where each field stands, and the clock's redraw.
#include <gtest/gtest.h>

#include "support/term_rig.h"

namespace {

struct StatusBar : ::testing::Test {
  fakes::TermRig rig;
  void SetUp() override {
    rig.caller.first_name = "John";
    rig.caller.last_name = "Smith";
    rig.set_up_caller();
    rig.term.set_speed_text("Local");
    rig.term.set_start_time_text("09:05:30");
    rig.term.set_program("DICEY", "1.5");
    rig.clock.set(9 * 3600 + 59 * 60 + 30);
  }
  // Columns counted from 1.
  std::string at(int row, int col, std::size_t n) const {
    return rig.screen.row_text(row).substr(col - 1, n);
  }
};

TEST_F(StatusBar, FieldsStandInTheirColumns) {
  rig.term.clear_screen();
  EXPECT_EQ(at(24, 1, 12), " John Smith ");
  EXPECT_EQ(at(24, 35, 10), "DICEY 1.5 ");
  EXPECT_EQ(at(24, 60, 7), "(Local)");
  EXPECT_EQ(at(24, 68, 5), "09:05");
  EXPECT_EQ(at(24, 74, 5), "09:59");
  EXPECT_EQ(at(25, 2, 22), "[F8]=Return to PCBoard");
  EXPECT_EQ(at(25, 27, 19), "[F9]=Display ON/OFF");
  EXPECT_EQ(at(25, 49, 13), "[F10]=Chat ON");
  EXPECT_EQ(at(25, 65, 14), "[Esc]=Chat OFF");
  for (int col = 1; col <= 79; ++col) ASSERT_EQ(rig.screen.cell(24, col).attr, 0xF0) << col;
  // Column 80 of both rows is never written.
  EXPECT_EQ(rig.screen.cell(24, 80).attr, 0x07);
  EXPECT_EQ(rig.screen.cell(25, 80).attr, 0x07);
}

TEST_F(StatusBar, NetworkModeWidensTheProgramFieldAndMovesItLeft) {
  rig.term.set_network_mode(true);
  rig.term.clear_screen();
  EXPECT_EQ(at(24, 30, 18), "DICEY 1.5  Network");
}

TEST_F(StatusBar, ALongNameIsFollowedByTheProgramField) {
  struct Case {
    std::string last;
    int program_col;
    std::string before;
  };
  // The name "John " + last starts at column 2: it ends at column 34, then at 35.
  for (const Case& c : {Case{std::string(28, 'x'), 35, "x"}, Case{std::string(29, 'x'), 37, " "}}) {
    rig.caller.last_name = c.last;
    rig.set_up_caller();
    rig.term.clear_screen();
    EXPECT_EQ(at(24, c.program_col, 5), "DICEY") << c.last.size();
    EXPECT_EQ(at(24, c.program_col - 1, 1), c.before) << c.last.size();
  }
}

TEST_F(StatusBar, ALocalCallerGetsTheBarEvenWithTheDisplayOff) {
  rig.term.set_display(false);
  rig.term.clear_screen();
  EXPECT_EQ(at(24, 35, 5), "DICEY");
}

TEST_F(StatusBar, TheClockTurnsAtTheFirstLineOfANewMinuteWithoutDisturbingOutput) {
  rig.make_remote();
  rig.term.clear_screen();
  rig.term.set_output_line("first");
  rig.term.show_text();
  rig.clock.advance(40);  // 10:00:10
  rig.take_sent();
  rig.term.color_red();
  rig.term.set_output_line(" line");
  rig.term.show_line();
  EXPECT_EQ(at(24, 74, 5), "10:00");
  EXPECT_EQ(rig.screen_text(1, 1), "first line\n");
  // The redraw puts yellow in force, so this one line does not go out in red.
  EXPECT_EQ(rig.take_sent(), "\x1b[1;33;40m line\r\n\r");
  EXPECT_EQ(rig.screen.cell(1, 7).attr, 14);
}

}  // namespace
