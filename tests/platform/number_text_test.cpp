// Numbers as the door writes and reads them.
#include <gtest/gtest.h>

#include <cfloat>

#include "platform/text/number_text.h"

namespace {

TEST(NumberText, SinglesHaveALeadingBlankAndNoNeedlessDigits) {
  struct Case {
    float value;
    const char* text;
  };
  for (const Case& c :
       {Case{3000, " 3000"}, Case{0, " 0"}, Case{-20, "-20"}, Case{8.5f, " 8.5"}, Case{1234567, " 1234567"},
        Case{0.1f, " 0.1"}, Case{3000.25f, " 3000.25"}, Case{1.0f / 3.0f, " 0.3333333"}}) {
    EXPECT_EQ(platform::number_text(c.value), c.text) << c.value;
  }
  EXPECT_EQ(platform::trimmed(3000.0f), "3000");
  EXPECT_EQ(platform::trimmed(-5.0f), "-5");
  EXPECT_EQ(platform::number_text(53), " 53");
  EXPECT_EQ(platform::number_text(-1), "-1");
  EXPECT_EQ(platform::trimmed(50), "50");
}

TEST(NumberValue, ReadsTheNumberAtTheStartOfTheText) {
  struct Case {
    const char* text;
    double value;
  };
  for (const Case& c :
       {Case{"25", 25},    Case{"  25", 25}, Case{"-20", -20},  Case{"+7", 7},      Case{"4.9", 4.9},
        Case{".5", 0.5},   Case{"5.", 5},    Case{"1e3", 1000}, Case{"2E+2x", 200}, Case{"3e", 3},
        Case{"12abc", 12}, Case{"abc", 0},   Case{"$25", 0},    Case{"", 0},        Case{"-", 0},
        Case{".", 0},      Case{"inf", 0},   Case{"nan", 0},    Case{"0x1A", 0},    Case{"1 2", 1}}) {
    EXPECT_DOUBLE_EQ(platform::number_value(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(NumberValue, ValuesBeyondSinglePrecisionAreRecognised) {
  EXPECT_FALSE(platform::fits_single(platform::number_value("1e39")));
  EXPECT_FALSE(platform::fits_single(platform::number_value("1e999")));
  EXPECT_TRUE(platform::fits_single(platform::number_value("500")));
}

TEST(Conversions, RoundingGoesHalfToEvenAndWholePartTowardsZero) {
  struct Case {
    double value;
    int rounded;
    int whole;
  };
  for (const Case& c : {Case{2.5, 2, 2}, Case{3.5, 4, 3}, Case{1.6, 2, 1}, Case{-0.5, 0, 0},
                        Case{-1.5, -2, -1}, Case{7.9, 8, 7}, Case{-0.9, -1, 0}}) {
    std::int16_t r = 0;
    std::int16_t w = 0;
    ASSERT_TRUE(platform::to_int16_rounded(c.value, r));
    ASSERT_TRUE(platform::to_int16_whole(c.value, w));
    EXPECT_EQ(r, c.rounded) << c.value;
    EXPECT_EQ(w, c.whole) << c.value;
  }
  std::int16_t out = 0;
  EXPECT_FALSE(platform::to_int16_rounded(32767.5, out));
  EXPECT_FALSE(platform::to_int16_whole(40000, out));
  EXPECT_FALSE(platform::to_int16_rounded(1e300, out));
}

}  // namespace
