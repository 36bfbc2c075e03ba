// The table's die at the edges of its formula, its odds with the real random source,
// and the lines of one throw: the faces in their exact bytes and colours, the outcome
// and the come-out line.
#include <cfloat>
#include <cmath>
#include <limits>
#include <map>

#include "platform/os/random_source.h"
#include "table/dice.h"
#include "table/dice_faces.h"
#include "table/settlement.h"
#include "table_rig.h"

namespace table_test {
namespace {

using Dice = TableRig;

TEST_F(Dice, DieRoundsSixUPlusOneHalfToEvenAndCountsSevenAsSix) {
  const std::pair<double, int> cases[] = {
      {0.0, 1},    {0.0833, 1}, {0.0834, 2}, {0.25, 2}, {0.2501, 3}, {0.4166, 3}, {0.41667, 4},
      {0.5833, 4}, {0.5834, 5}, {0.7499, 5}, {0.75, 6}, {0.9166, 6}, {0.9167, 6}, {0.999999, 6},
  };
  for (const auto& [u, face] : cases) {
    random.values.push_back(u);
    EXPECT_EQ(table::throw_die(terminal, random), face) << "u = " << u;
  }
}

TEST_F(Dice, EveryDieIsSeededFromTheClockAsASingle) {
  rig.clock.set(43200.37);
  roll(2, 3);
  table::throw_dice(terminal, random, state);
  const double seed = static_cast<float>(43200.37);
  EXPECT_EQ(random.seeds, (std::vector<double>{seed, seed}));
}

TEST_F(Dice, AClockReadingBeyondSinglePrecisionSeedsWithTheLargestSingle) {
  rig.clock.set(1e300);
  random.values.push_back(0.5);
  table::throw_die(terminal, random);
  EXPECT_EQ(random.seeds, (std::vector<double>{FLT_MAX}));
}

TEST_F(Dice, ASourceStrayingOutsideItsRangeStillGivesAFace) {
  const std::pair<double, int> cases[] = {
      {1.0, 6}, {1.5, 6}, {1e300, 6}, {-0.2, 1}, {-1e300, 1}, {std::numeric_limits<double>::quiet_NaN(), 1},
  };
  for (const auto& [u, face] : cases) {
    random.values.push_back(u);
    EXPECT_EQ(table::throw_die(terminal, random), face) << "u = " << u;
  }
}

TEST_F(Dice, TheRollCountStopsAtTheTopOfItsRange) {
  state.point = 6;
  state.roll_count = 32767;
  roll(2, 3);
  table::throw_dice(terminal, random, state);
  EXPECT_EQ(state.roll_count, 32767);
  EXPECT_EQ(state.point, 6);
}

TEST(DiceOdds, TheRealSourceGivesTheTablesOddsAndIndependentDiceOnOneClockReading) {
  fakes::TermRig rig;
  platform::MixingRandom random;
  constexpr int throws = 60000;
  std::map<int, int> faces;
  int pairs = 0;
  // The clock stands still, as it does between the two dice of a throw.
  for (int i = 0; i < throws; ++i) {
    const int first = table::throw_die(rig.term, random);
    const int second = table::throw_die(rig.term, random);
    ++faces[first];
    ++faces[second];
    if (first == second) ++pairs;
  }
  const double n = 2.0 * throws;
  const std::map<int, double> expected = {{1, 1 / 12.0}, {2, 1 / 6.0}, {3, 1 / 6.0},
                                          {4, 1 / 6.0},  {5, 1 / 6.0}, {6, 1 / 4.0}};
  for (const auto& [face, p] : expected) {
    const double sigma = std::sqrt(n * p * (1 - p));
    EXPECT_NEAR(faces[face], n * p, 5 * sigma) << "face " << face;
  }
  const double p_pair = 1 / 144.0 + 4 / 36.0 + 1 / 16.0;
  EXPECT_NEAR(pairs, throws * p_pair, 5 * std::sqrt(throws * p_pair * (1 - p_pair)));
}

TEST_F(Dice, AThrowOnAnEmptyTableShowsTheFacesTheOutcomeAndNoPayout) {
  roll(1, 6);
  table::throw_dice(terminal, random, state);
  table::settle_bets(terminal, state);
  EXPECT_EQ(transcript(),
            " \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF\n"
            " \xB3       \xB3\n"
            " \xB3   *   \xB3\n"
            " \xB3       \xB3\n"
            " \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9\n"
            "         \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF\n"
            "         \xB3 *   * \xB3\n"
            "         \xB3 *   * \xB3\n"
            "         \xB3 *   * \xB3\n"
            "         \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9\n"
            "\n"
            "      Outcome [7]\n"
            "\n"
            "\n"
            "No bets placed - No cash paid\n");
  EXPECT_EQ(state.dice_total, 7);
  EXPECT_EQ(state.roll_count, 1);
  EXPECT_EQ(state.come_out_result, table::ComeOutResult::decided);
  EXPECT_EQ(state.after_roll, table::AfterRoll::new_come_out);
}

TEST_F(Dice, FacesTwoToFiveHaveTheirPips) {
  const std::map<int, std::vector<std::string>> middles = {
      {2, {" \xB3 *     \xB3", " \xB3       \xB3", " \xB3     * \xB3"}},
      {3, {" \xB3 *     \xB3", " \xB3   *   \xB3", " \xB3     * \xB3"}},
      {4, {" \xB3 *   * \xB3", " \xB3       \xB3", " \xB3 *   * \xB3"}},
      {5, {" \xB3 *   * \xB3", " \xB3   *   \xB3", " \xB3 *   * \xB3"}},
  };
  for (const auto& [face, rows] : middles) {
    table::draw_face(terminal, static_cast<std::int16_t>(face), term::Colour::green, "");
    EXPECT_EQ(transcript(), " \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF\n" + rows[0] + "\n" + rows[1] + "\n" +
                                rows[2] + "\n \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9\n")
        << "face " << face;
  }
}

TEST_F(Dice, EveryRowOfADieIsInItsColour) {
  rig.make_remote(true);
  roll(3, 5);
  table::throw_dice(terminal, random, state);
  const std::string sent = rig.take_sent();
  const std::string green = "\x1b[1;32;40m", red = "\x1b[1;31;40m", blue = "\x1b[1;34;40m";
  std::size_t at = 0;
  for (int row = 0; row < 5; ++row) {
    at = sent.find(green + " ", at);
    ASSERT_NE(at, std::string::npos) << "green row " << row;
    ++at;
  }
  for (int row = 0; row < 5; ++row) {
    at = sent.find(red + "         ", at);
    ASSERT_NE(at, std::string::npos) << "red row " << row;
    ++at;
  }
  EXPECT_NE(sent.find(blue + "      Outcome [8]\r\n\r", at), std::string::npos);
  EXPECT_NE(sent.find("   Come-Out Roll [8]\r\n\r", at), std::string::npos);
}

TEST_F(Dice, ComeOutLinesForNaturalCrapsAndPoint) {
  struct Case {
    int first, second;
    std::string lines;  // after the outcome line
    float point;
    table::ComeOutResult come_out_result;
  };
  using R = table::ComeOutResult;
  const Case cases[] = {
      {5, 6, "\n", 0, R::decided},
      {1, 1, "        DICEY !\n", 0, R::craps},
      {1, 2, "        DICEY !\n", 0, R::craps},
      {6, 6, "        DICEY !\n", 0, R::craps},
      {4, 6, "   Come-Out Roll [10]\n", 10, R::undecided},
      {1, 3, "   Come-Out Roll [4]\n", 4, R::undecided},
  };
  for (const Case& c : cases) {
    state = {};
    roll(c.first, c.second);
    table::throw_dice(terminal, random, state);
    const std::string lines = transcript();
    const std::string outcome = "      Outcome [" + std::to_string(c.first + c.second) + "]\n";
    EXPECT_EQ(lines.substr(lines.find(outcome) + outcome.size()), c.lines);
    EXPECT_EQ(state.point, c.point);
    EXPECT_EQ(state.come_out_result, c.come_out_result);
  }
}

TEST_F(Dice, APointPhaseThrowRunsNoComeOutStep) {
  state.point = 6;
  state.roll_count = 1;
  roll(5, 6);
  table::throw_dice(terminal, random, state);
  EXPECT_TRUE(transcript().ends_with("      Outcome [11]\n"));
  EXPECT_EQ(state.roll_count, 2);
  EXPECT_EQ(state.come_out_result, table::ComeOutResult::undecided);
  EXPECT_EQ(state.point, 6);
}

}  // namespace
}  // namespace table_test
