// The rows a text file's lines take on the caller's screen, and the rows a page fills.
#include "term/screen_pages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pins page_rows to the screen height less seven with a floor of 1, so a 5-row screen gives 1 and
// not -2. It also pins rows_taken to the wrapping of a line by its visible columns.
TEST(ScreenPages, APageKeepsSevenRowsBackAndNeverVanishes) {
  EXPECT_EQ(term::page_rows({80, 25}), 18);
  EXPECT_EQ(term::page_rows({132, 37}), 30);
  EXPECT_EQ(term::page_rows({40, 20}), 13);
  EXPECT_EQ(term::page_rows({80, 5}), 1);
}

TEST(ScreenPages, ALineTakesTheRowsItFillsOnANarrowScreen) {
  struct Case {
    const char* what;
    std::string line;
    int columns;
    int rows;
  };
  const std::string forty(40, 'x');
  // Five tabs, with stops eight apart, use up all 40 columns, so the x is the 41st and needs a
  // second row. At 80 and 132 columns even an overlong line counts as one.
  for (const Case& c : {
           Case{"a full 80-column line at 40", std::string(80, 'x'), 40, 2},
           Case{"one column over", forty + "x", 40, 2},
           Case{"exactly the width", forty, 40, 1},
           Case{"an empty line still takes its row", "", 40, 1},
           Case{"colour sequences take no room", "\x1b[1;33;40m" + forty + "\x1b[0m", 40, 1},
           Case{"a tab runs to the next stop", "\t\t\t\t\tx", 40, 2},
           Case{"control characters take no room", "\a" + forty + "\r", 40, 1},
           Case{"at 80 a longer line is one row, as it always was", std::string(100, 'x'), 80, 1},
           Case{"wider screens too", std::string(200, 'x'), 132, 1},
       }) {
    EXPECT_EQ(term::rows_taken(c.line, c.columns), c.rows) << c.what;
  }
}

}  // namespace
