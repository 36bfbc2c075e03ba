// The average return of a bet on the table's die, against sums worked out by hand with
// P(1) = 1/12, P(2..5) = 1/6, P(6) = 1/4.
#include <gtest/gtest.h>

#include "table/expected_return.h"

namespace {

using table::BetKind;

TEST(ExpectedReturn, MatchesTheTablesDieWorkedOutByHand) {
  // P(7) = 2 (1/12)(1/4) + 4 (1/6)(1/6) = 11/72, paid 4 to 1.
  EXPECT_NEAR(table::expected_return(BetKind::next_seven), 11.0 / 72 * 5, 1e-12);
  // The pass line rides over every natural and craps: a point p, with chance P(p) over
  // the points' sum, made before 7, even money; summed over the six points.
  EXPECT_NEAR(table::expected_return(BetKind::pass_line), 680717.0 / 780045, 1e-12);
  double total = 0;
  for (int face = 1; face <= 6; ++face) total += table::face_chance(face);
  EXPECT_DOUBLE_EQ(total, 1);
}

}  // namespace
