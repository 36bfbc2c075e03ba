// The sysop's screen model: where text lands with tabs, the wrap at column 80, line
// ends of every pairing, cursor-left, and the scroll region that keeps the status rows.
#include "platform/screen/screen_model.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::ScreenModel;

// Where the cursor stands after `bytes` written from the top left.
struct Spot {
  int row;
  int col;
};

Spot after(const std::string& bytes) {
  ScreenModel screen;
  screen.write(bytes);
  return {screen.cursor_row(), screen.cursor_col()};
}

// Where the glyph written after `bytes` lands.
Spot glyph_after(const std::string& bytes) {
  ScreenModel screen;
  screen.write(bytes + "#");
  for (int r = 1; r <= ScreenModel::rows; ++r) {
    for (int c = 1; c <= ScreenModel::cols; ++c) {
      if (screen.cell(r, c).ch == '#') return {r, c};
    }
  }
  return {0, 0};
}

TEST(ScreenModel, TabsStopEveryEightColumns) {
  struct Case {
    int before;  // glyphs ahead of the tab
    Spot lands;
  };
  for (const Case& c : {Case{0, {1, 9}}, Case{1, {1, 9}}, Case{7, {1, 9}}, Case{8, {1, 17}}, Case{9, {1, 17}},
                        Case{15, {1, 17}}, Case{16, {1, 25}}, Case{71, {1, 73}},
                        // The stop after column 73 lies past the row's end: the next row.
                        Case{72, {2, 1}}, Case{79, {2, 1}}}) {
    const Spot at = glyph_after(std::string(static_cast<std::size_t>(c.before), 'x') + "\t");
    EXPECT_EQ(at.row, c.lands.row) << c.before;
    EXPECT_EQ(at.col, c.lands.col) << c.before;
  }
  // The columns a tab passes over are blanks in the current colour.
  ScreenModel screen;
  screen.set_colour(14, 0);
  screen.write("ab\tc");
  for (int col = 3; col <= 8; ++col) {
    EXPECT_EQ(screen.cell(1, col).ch, ' ') << col;
    EXPECT_EQ(screen.cell(1, col).attr, 14) << col;
  }
  EXPECT_EQ(screen.cell(1, 9).ch, 'c');
}

TEST(ScreenModel, AFullRowWrapsAtTheNextGlyphNotBefore) {
  ScreenModel screen;
  screen.write(std::string(80, 'a'));
  EXPECT_EQ(screen.cell(1, 80).ch, 'a');
  EXPECT_EQ(screen.cell(2, 1).ch, ' ');
  EXPECT_EQ(screen.cursor_row(), 1);
  screen.write("b");
  EXPECT_EQ(screen.cell(2, 1).ch, 'b');
  EXPECT_EQ(screen.cursor_col(), 2);

  // A line of exactly 80 characters and its line end make one line, not two.
  EXPECT_EQ(glyph_after(std::string(80, 'a') + "\r\n").row, 2);
  EXPECT_EQ(glyph_after(std::string(80, 'a') + "\r\n").col, 1);
  EXPECT_EQ(glyph_after(std::string(79, 'a') + "\r\n").row, 2);
  EXPECT_EQ(glyph_after(std::string(81, 'a') + "\r\n").row, 3);
}

TEST(ScreenModel, LineEndsOfEveryPairing) {
  struct Case {
    const char* between;
    int row;  // of the text after it
  };
  for (const Case& c : {Case{"\r\n", 2}, Case{"\r", 2}, Case{"\n", 2}, Case{"\r\n\r\n", 3}, Case{"\n\r", 3},
                        Case{"\r\r\n", 3}, Case{"\n\n", 3}, Case{"\r\n\n", 3}}) {
    const Spot at = glyph_after(std::string("first") + c.between);
    EXPECT_EQ(at.row, c.row) << testing::PrintToString(std::string(c.between));
    EXPECT_EQ(at.col, 1) << testing::PrintToString(std::string(c.between));
  }
  // A LF pairs only with the CR right before it, not with one earlier in the text.
  EXPECT_EQ(after("a\rb\n").row, 3);
}

TEST(ScreenModel, CursorLeftStopsAtTheFirstColumn) {
  EXPECT_EQ(after("abc\x1d").col, 3);
  EXPECT_EQ(after("abc\b\b").col, 2);
  EXPECT_EQ(after("\x1d\x1d").col, 1);
  // The rub-out's cursor-left, blank, cursor-left erases the last glyph in place.
  ScreenModel screen;
  screen.write("12\x1d \x1d");
  EXPECT_EQ(screen.row_text(1).substr(0, 2), "1 ");
  EXPECT_EQ(screen.cursor_col(), 2);
  // At the end of a full row it erases column 80, does not wrap, and the next glyph
  // takes column 80 again.
  ScreenModel full;
  full.write(std::string(80, 'a') + "\x1d \x1d");
  EXPECT_EQ(full.cell(1, 79).ch, 'a');
  EXPECT_EQ(full.cell(1, 80).ch, ' ');
  full.write("z");
  EXPECT_EQ(full.cell(1, 80).ch, 'z');
  EXPECT_EQ(full.cell(2, 1).ch, ' ');
}

struct Region : ::testing::Test {
  ScreenModel screen;
  void SetUp() override {
    screen.locate(24, 1);
    screen.write("status row 24");
    screen.locate(25, 1);
    screen.write("status row 25");
    screen.set_scroll_region(1, 23);
    screen.locate(1, 1);
  }
};

TEST_F(Region, LinesScrollInsideTheRegionAndTheRowsBelowStayPut) {
  for (int i = 1; i <= 24; ++i) screen.write("line " + std::to_string(i) + "\r\n");
  // Two lines have gone off the top: the 24th line end scrolled again.
  EXPECT_EQ(screen.row_text(1).substr(0, 6), "line 3");
  EXPECT_EQ(screen.row_text(22).substr(0, 7), "line 24");
  EXPECT_EQ(screen.row_text(23).substr(0, 1), " ");
  EXPECT_EQ(screen.cursor_row(), 23);
  EXPECT_EQ(screen.row_text(24).substr(0, 13), "status row 24");
  EXPECT_EQ(screen.row_text(25).substr(0, 13), "status row 25");
}

TEST_F(Region, AWrapOnTheRegionsLastRowScrollsTheRegion) {
  screen.locate(23, 1);
  screen.write(std::string(80, 'a') + "b");
  EXPECT_EQ(screen.row_text(22), std::string(80, 'a'));
  EXPECT_EQ(screen.cell(23, 1).ch, 'b');
  EXPECT_EQ(screen.row_text(24).substr(0, 13), "status row 24");
}

TEST_F(Region, FormFeedClearsTheRegionOnlyAndHomesToItsTop) {
  screen.write("text on row 1");
  screen.set_scroll_region(3, 10);
  screen.locate(3, 1);
  screen.write("row 3");
  screen.locate(10, 5);
  screen.write("row 10");
  screen.locate(11, 1);
  screen.write("row 11");
  screen.locate(8, 8);
  screen.write("\f");
  EXPECT_EQ(screen.cursor_row(), 3);
  EXPECT_EQ(screen.cursor_col(), 1);
  for (int row = 3; row <= 10; ++row) EXPECT_EQ(screen.row_text(row), std::string(80, ' ')) << row;
  EXPECT_EQ(screen.row_text(1).substr(0, 13), "text on row 1");
  EXPECT_EQ(screen.row_text(11).substr(0, 6), "row 11");
  EXPECT_EQ(screen.row_text(24).substr(0, 13), "status row 24");
}

TEST_F(Region, ClearAllBlanksTheStatusRowsToo) {
  screen.write("text");
  screen.clear_all();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(screen.row_text(row), std::string(80, ' ')) << row;
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_col(), 1);
}

// The console's drawing blanks the bytes the model acts on, so the list must hold
// exactly the bytes that never land in a cell.
TEST(ScreenModel, ExactlyTheBytesItActsOnNeverLandInACell) {
  for (int byte = 0; byte < 256; ++byte) {
    const auto ch = static_cast<unsigned char>(byte);
    ScreenModel screen;
    screen.locate(5, 5);
    screen.write(std::string(1, static_cast<char>(ch)));
    EXPECT_EQ(screen.cell(5, 5).ch == ch, !platform::acts_on(ch)) << byte;
  }
}

}  // namespace

// A screen nobody looks at logs its changes; whatever reads it then must find exactly
// what the changes made, also where a whole-screen form feed dropped the log.
struct Script {
  const char* what;
  void (*run)(ScreenModel&);
};

void expect_same(const ScreenModel& deferred, const ScreenModel& direct, const char* what) {
  for (int r = 1; r <= ScreenModel::rows; ++r) {
    for (int c = 1; c <= ScreenModel::cols; ++c) {
      ASSERT_EQ(deferred.cell(r, c), direct.cell(r, c)) << what << " at " << r << "," << c;
    }
  }
  EXPECT_EQ(deferred.cursor_row(), direct.cursor_row()) << what;
  EXPECT_EQ(deferred.cursor_col(), direct.cursor_col()) << what;
  EXPECT_EQ(deferred.scroll_top(), direct.scroll_top()) << what;
  EXPECT_EQ(deferred.scroll_bottom(), direct.scroll_bottom()) << what;
  EXPECT_EQ(deferred.bells(), direct.bells()) << what;
  EXPECT_EQ(deferred.attr(), direct.attr()) << what;
}

TEST(DeferredScreen, ReadsWhatTheChangesMade) {
  const Script scripts[] = {
      {"colours, wrap and scrolling in the region",
       [](ScreenModel& s) {
         s.set_scroll_region(1, 23);
         for (int i = 0; i < 30; ++i) {
           s.set_colour(9 + i % 6, 0);
           s.write(std::string(static_cast<std::size_t>(70 + i), static_cast<char>('a' + i % 26)));
           s.new_line();
         }
       }},
      {"a whole-screen form feed after bells, a region and a CR",
       [](ScreenModel& s) {
         s.write("\a\aold text\r");
         s.set_scroll_region(3, 10);
         s.locate(24, 1);
         s.write("status");
         s.set_scroll_region(1, 25);
         s.set_colour(12, 0);
         s.write("gone\a\f\nnew");
         s.set_colour(14, 0);
       }},
      {"a form feed inside a smaller region keeps the rest",
       [](ScreenModel& s) {
         s.write(std::string(200, 'x'));
         s.set_scroll_region(1, 23);
         s.write("\fin the region\a");
         s.locate(25, 70);
         s.write("keys row end, wrapping");
       }},
      {"clear_all, tabs and cursor-left past a pending wrap",
       [](ScreenModel& s) {
         s.write("before");
         s.clear_all();
         s.write(std::string(80, 'w'));
         s.write("\x1d\b\tx\r\n\n");
       }},
  };
  for (const Script& script : scripts) {
    // Both start in a small region, which a dropped log must not leave in force.
    ScreenModel direct;
    direct.set_scroll_region(5, 9);
    script.run(direct);
    ScreenModel deferred;
    deferred.set_scroll_region(5, 9);
    deferred.defer(true);
    script.run(deferred);
    expect_same(deferred, direct, script.what);
    // A screen read mid-way, then changed again, still agrees; so does one shown again.
    script.run(direct);
    script.run(deferred);
    deferred.defer(false);
    expect_same(deferred, direct, script.what);
  }
}
