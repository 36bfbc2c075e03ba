// Text from outside on its way to a screen, a bulletin or a log: no control survives,
// and the PC's own letters above 127 do.
#include <gtest/gtest.h>

#include "platform/text/outside_text.h"

namespace {

struct Case {
  std::string text;
  std::string dropped;  // without_controls
  std::string marked;   // marked_controls
  std::string quoted;   // quoted_bytes
};

TEST(OutsideText, EachRuleLeavesNoControlAndKeepsTheLetters) {
  for (const Case& c : {
           Case{"JANE ROE", "JANE ROE", "JANE ROE", "JANE ROE"},
           Case{"A\x1b[2JB", "A[2JB", "A?[2JB", "A\\x1B[2JB"},
           Case{"A\tB\x7f", "A B", "A?B?", "A\\x09B\\x7F"},
           // A UTF-8 terminal reads C2 9B as CSI.
           Case{"J\xc2\x9b"
                "2J",
                "J2J", "J?2J", "J\\xC2\\x9B2J"},
           // Dropping the ESC would join C2 and 9B: the rule goes again.
           Case{"\xc2\x1b\x9b"
                "1m",
                "1m",
                "\xc2?\x9b"
                "1m",
                "\\xC2\\x1B\\x9B1m"},
           // CP437 letters and UTF-8 letters stay as they are.
           Case{"J\x81RG M\xc3\xb6ller", "J\x81RG M\xc3\xb6ller", "J\x81RG M\xc3\xb6ller",
                "J\\x81RG M\\xC3\\xB6ller"},
           Case{"back\\slash", "back\\slash", "back\\slash", "back\\x5Cslash"},
       }) {
    EXPECT_EQ(platform::without_controls(c.text), c.dropped) << platform::quoted_bytes(c.text);
    EXPECT_EQ(platform::marked_controls(c.text), c.marked) << platform::quoted_bytes(c.text);
    EXPECT_EQ(platform::quoted_bytes(c.text), c.quoted);
  }
  EXPECT_EQ(platform::without_controls("50% off", "%"), "50 off");
}

}  // namespace
