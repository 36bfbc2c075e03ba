// Every kind settled on the come-out and in the point phase: which totals pay it (and
// exactly how much, stake included, fraction dropped), which take it and which leave it
// standing; then the order and wording of the settlement lines.
#include <map>

#include "table/dice.h"
#include "table/settlement.h"
#include "table_rig.h"

namespace table_test {
namespace {

using K = BetKind;

enum class Result { stands, wins, loses, stand_off };

struct Case {
  K kind;
  int stake;
  int point;  // 0: the throw is the come-out roll; else the point phase with this point
  int first, second;
  Result result;
  int paid = 0;  // a winner's payout, stake included
};

constexpr Result S = Result::stands, W = Result::wins, L = Result::loses;

const std::map<K, std::string> titles = {
    {K::pass_line, "[ PASS ]"},
    {K::pass_odds, "[ PASS - FREE ODDS ]"},
    {K::dont_pass, "[ DON'T PASS ]"},
    {K::dont_pass_odds, "[ DON'T PASS - FREE ODDS ]"},
    {K::field, "[ Field Bet ]"},
    {K::to_win_4, "[ Bet to WIN ]"},
    {K::to_win_5, "[ Bet to WIN ]"},
    {K::to_win_6, "[ Bet to WIN ]"},
    {K::to_win_8, "[ Bet to WIN ]"},
    {K::to_win_9, "[ Bet to WIN ]"},
    {K::to_win_10, "[ Bet to WIN ]"},
    {K::to_lose_4, "[ Bet to LOSE ]"},
    {K::to_lose_5, "[ Bet to LOSE ]"},
    {K::to_lose_6, "[ Bet to LOSE ]"},
    {K::to_lose_8, "[ Bet to LOSE ]"},
    {K::to_lose_9, "[ Bet to LOSE ]"},
    {K::to_lose_10, "[ Bet to LOSE ]"},
    {K::big_6, "[ BIG 6 ]"},
    {K::big_8, "[ BIG 8 ]"},
    {K::next_dicey, "[ DICEY ]"},
    {K::next_horn, "[ HORN BET ]"},
    {K::next_seven, "[ SEVEN ]"},
    {K::next_eleven, "[ ELEVEN ]"},
    {K::next_three, "[ THREE ]"},
    {K::next_boxcars, "[ BOXCARS ]"},
    {K::next_snake_eyes, "[ SNAKE EYES ]"},
    {K::doubles_2, "[ DOUBLES - #2 ]"},
    {K::doubles_3, "[ DOUBLES - #3 ]"},
    {K::doubles_4, "[ DOUBLES - #4 ]"},
    {K::doubles_5, "[ DOUBLES - #5 ]"},
};

std::string describe(const Case& c) {
  return std::to_string(table::code(c.kind)) + " $" + std::to_string(c.stake) + " point " +
         std::to_string(c.point) + " dice " + std::to_string(c.first) + "+" + std::to_string(c.second);
}

class Settlement : public TableRig {
 protected:
  // One bet alone on the table, one throw, settled. The wallet starts empty, so a
  // come-out that sets a point makes no free-odds offer and the wallet shows the payout.
  void check(const Case& c) {
    SCOPED_TRACE(describe(c));
    state = {};
    put(1, c.kind, c.stake);
    if (c.point != 0) {
      state.point = static_cast<float>(c.point);
      state.roll_count = 1;
    }
    roll(c.first, c.second);
    table::throw_dice(terminal, random, state);
    table::settle_bets(terminal, state);
    const std::string lines = transcript();
    const std::string& title = titles.at(c.kind);

    switch (c.result) {
      case Result::stands:
        EXPECT_EQ(state.slots[0].bet_kind, c.kind);
        EXPECT_EQ(state.slots[0].bet_amount, c.stake);
        EXPECT_EQ(state.bets_left, 4);
        EXPECT_EQ(state.wallet, 0);
        EXPECT_FALSE(has(lines, "Bet - "));
        return;
      case Result::wins:
        EXPECT_EQ(state.wallet, c.paid);
        EXPECT_TRUE(has(lines, "Bet - " + title + " is a WINNER !\n")) << lines;
        EXPECT_TRUE(has(lines, "Bet - " + title + " pays you $" + std::to_string(c.paid) + "\n")) << lines;
        EXPECT_FALSE(has(lines, "LOSSER"));
        break;
      case Result::loses:
        EXPECT_EQ(state.wallet, 0);
        EXPECT_TRUE(has(lines, "Bet - " + title + " is a LOSSER...\n")) << lines;
        EXPECT_FALSE(has(lines, "WINNER"));
        break;
      case Result::stand_off:
        EXPECT_EQ(state.wallet, c.stake);
        EXPECT_FALSE(has(lines, "Bet - "));
        break;
    }
    EXPECT_EQ(state.slots[0].bet_kind, K::none);
    EXPECT_EQ(state.slots[0].bet_amount, 0);
    EXPECT_EQ(state.bets_left, 5);
  }

  void check_all(std::initializer_list<Case> cases) {
    for (const Case& c : cases) check(c);
  }
};

TEST_F(Settlement, PassLineRidesThroughTheComeOutAndPaysEvenOnThePoint) {
  check_all({
      {K::pass_line, 10, 0, 3, 4, S},
      {K::pass_line, 10, 0, 5, 6, S},
      {K::pass_line, 10, 0, 1, 1, S},
      {K::pass_line, 10, 0, 1, 2, S},
      {K::pass_line, 10, 0, 6, 6, S},
      {K::pass_line, 10, 0, 2, 4, S},
      {K::pass_line, 10, 6, 3, 3, W, 20},
      {K::pass_line, 25, 4, 1, 3, W, 50},
      {K::pass_line, 10, 6, 4, 4, S},
      {K::pass_line, 10, 6, 1, 1, S},
      {K::pass_line, 10, 6, 5, 6, S},
      // A seven-out takes it with the cleared table, not as a loser of its own.
      {K::pass_line, 10, 6, 3, 4, S},
  });
}

TEST_F(Settlement, PassOddsPayTheTrueOddsOfThePoint) {
  check_all({
      {K::pass_odds, 10, 0, 2, 4, S},
      {K::pass_odds, 10, 0, 3, 4, S},
      {K::pass_odds, 10, 4, 2, 2, W, 30},
      {K::pass_odds, 10, 10, 4, 6, W, 30},
      {K::pass_odds, 10, 5, 1, 4, W, 25},
      {K::pass_odds, 10, 9, 4, 5, W, 25},
      {K::pass_odds, 5, 5, 2, 3, W, 12},
      {K::pass_odds, 10, 6, 3, 3, W, 22},
      {K::pass_odds, 5, 8, 2, 6, W, 11},
      {K::pass_odds, 7, 9, 3, 6, W, 17},
      {K::pass_odds, 10, 6, 3, 4, S},
      {K::pass_odds, 10, 6, 4, 4, S},
  });
}

TEST_F(Settlement, DontPassIsDecidedByTheComeOutOrTheSevenOut) {
  check_all({
      {K::dont_pass, 10, 0, 3, 4, L},
      {K::dont_pass, 10, 0, 5, 6, L},
      {K::dont_pass, 10, 0, 1, 1, W, 20},
      {K::dont_pass, 10, 0, 1, 2, W, 20},
      {K::dont_pass, 10, 0, 6, 6, Result::stand_off},
      {K::dont_pass, 10, 0, 2, 4, S},
      {K::dont_pass, 10, 0, 4, 6, S},
      {K::dont_pass, 10, 4, 2, 2, L},
      {K::dont_pass, 10, 4, 3, 4, W, 20},
      {K::dont_pass, 10, 4, 2, 3, S},
      {K::dont_pass, 10, 4, 6, 6, S},
  });
}

TEST_F(Settlement, DontPassOddsPayTheLayOddsOnTheSevenOut) {
  check_all({
      {K::dont_pass_odds, 10, 0, 2, 4, S},
      {K::dont_pass_odds, 10, 0, 3, 4, S},
      {K::dont_pass_odds, 10, 4, 3, 4, W, 15},
      {K::dont_pass_odds, 10, 10, 1, 6, W, 15},
      {K::dont_pass_odds, 5, 5, 2, 5, W, 8},
      {K::dont_pass_odds, 9, 9, 5, 2, W, 15},
      {K::dont_pass_odds, 10, 6, 6, 1, W, 18},
      {K::dont_pass_odds, 12, 8, 4, 3, W, 22},
      // Stakes whose payout a floating-point product would round to a dollar less.
      {K::dont_pass_odds, 30, 6, 3, 4, W, 55},
      {K::dont_pass_odds, 9, 5, 3, 4, W, 15},
      {K::dont_pass_odds, 10, 4, 1, 3, L},
      {K::dont_pass_odds, 10, 4, 5, 5, S},
  });
}

TEST_F(Settlement, FieldIsSettledByEveryThrow) {
  check_all({
      {K::field, 10, 0, 1, 1, W, 30},
      {K::field, 25, 0, 6, 6, W, 75},
      {K::field, 10, 0, 1, 2, W, 20},
      {K::field, 10, 0, 2, 2, W, 20},
      {K::field, 10, 0, 4, 5, W, 20},
      {K::field, 10, 0, 4, 6, W, 20},
      {K::field, 10, 0, 5, 6, W, 20},
      {K::field, 10, 0, 1, 4, L},
      {K::field, 10, 0, 2, 4, L},
      {K::field, 10, 0, 3, 4, L},
      {K::field, 10, 0, 2, 6, L},
      {K::field, 10, 6, 6, 6, W, 30},
      {K::field, 10, 6, 3, 4, L},
      {K::field, 10, 6, 5, 5, W, 20},
  });
}

TEST_F(Settlement, BetsToWinStandThroughTheComeOutThenPayOnTheirNumber) {
  check_all({
      {K::to_win_6, 10, 0, 3, 3, S},
      {K::to_win_6, 10, 0, 3, 4, S},
      {K::to_win_4, 10, 0, 2, 2, S},
      {K::to_win_4, 10, 6, 1, 3, W, 28},
      {K::to_win_5, 5, 6, 1, 4, W, 12},
      {K::to_win_6, 5, 8, 2, 4, W, 11},
      {K::to_win_8, 10, 6, 2, 6, W, 22},
      {K::to_win_9, 10, 6, 3, 6, W, 24},
      {K::to_win_10, 5, 6, 4, 6, W, 14},
      {K::to_win_6, 10, 6, 3, 4, L},
      {K::to_win_9, 10, 4, 1, 6, L},
      {K::to_win_6, 10, 8, 2, 2, S},
      {K::to_win_10, 10, 4, 6, 6, S},
      {K::to_win_4, 45, 5, 2, 2, W, 126},
      {K::to_win_10, 85, 5, 4, 6, W, 238},
  });
}

TEST_F(Settlement, BetsToLosePayOnSevenAndLoseOnTheirNumberOnAnyRoll) {
  check_all({
      {K::to_lose_4, 11, 0, 3, 4, W, 16},
      {K::to_lose_4, 10, 6, 2, 5, W, 14},
      {K::to_lose_5, 8, 6, 6, 1, W, 13},
      {K::to_lose_6, 10, 0, 3, 4, W, 18},
      {K::to_lose_8, 10, 5, 4, 3, W, 18},
      {K::to_lose_9, 10, 4, 3, 4, W, 16},
      {K::to_lose_10, 10, 0, 5, 2, W, 14},
      {K::to_lose_6, 10, 0, 3, 3, L},
      {K::to_lose_8, 10, 6, 4, 4, L},
      {K::to_lose_10, 10, 4, 4, 6, L},
      {K::to_lose_4, 10, 5, 2, 3, S},
      {K::to_lose_9, 10, 0, 5, 6, S},
  });
}

TEST_F(Settlement, BigSixAndEightPayEvenOnTheirNumber) {
  check_all({
      {K::big_6, 10, 0, 2, 4, W, 20},
      {K::big_6, 10, 5, 1, 5, W, 20},
      {K::big_6, 10, 0, 3, 4, L},
      {K::big_6, 10, 5, 2, 6, S},
      {K::big_8, 10, 0, 2, 6, W, 20},
      {K::big_8, 10, 4, 4, 4, W, 20},
      {K::big_8, 10, 4, 1, 6, L},
      {K::big_8, 10, 0, 3, 3, S},
  });
}

TEST_F(Settlement, NextRollBetsNeverSurviveAThrow) {
  check_all({
      {K::next_dicey, 10, 0, 1, 1, W, 80},  {K::next_dicey, 10, 6, 2, 1, W, 80},
      {K::next_dicey, 10, 0, 6, 6, W, 80},  {K::next_dicey, 10, 0, 5, 6, L},
      {K::next_dicey, 10, 0, 3, 4, L},      {K::next_horn, 5, 0, 1, 1, W, 38},
      {K::next_horn, 5, 6, 6, 6, W, 38},    {K::next_horn, 10, 0, 1, 1, W, 77},
      {K::next_horn, 5, 0, 1, 2, W, 20},    {K::next_horn, 5, 0, 5, 6, W, 20},
      {K::next_horn, 5, 0, 3, 4, L},        {K::next_horn, 5, 0, 2, 2, L},
      {K::next_seven, 10, 0, 3, 4, W, 50},  {K::next_seven, 10, 8, 6, 1, W, 50},
      {K::next_seven, 10, 0, 3, 3, L},      {K::next_eleven, 10, 0, 5, 6, W, 150},
      {K::next_eleven, 10, 0, 1, 2, L},     {K::next_three, 10, 0, 2, 1, W, 150},
      {K::next_three, 10, 0, 5, 6, L},      {K::next_boxcars, 10, 0, 6, 6, W, 300},
      {K::next_boxcars, 10, 0, 1, 1, L},    {K::next_snake_eyes, 10, 4, 1, 1, W, 300},
      {K::next_snake_eyes, 10, 0, 6, 6, L},
  });
}

TEST_F(Settlement, DoublesPayTheirPairAndLoseToSevenOrTheirTotalTheEasyWay) {
  check_all({
      {K::doubles_2, 10, 0, 2, 2, W, 80},
      {K::doubles_3, 10, 0, 3, 3, W, 100},
      {K::doubles_4, 10, 6, 4, 4, W, 100},
      {K::doubles_5, 10, 0, 5, 5, W, 80},
      {K::doubles_3, 10, 0, 1, 5, L},
      {K::doubles_3, 10, 0, 5, 1, L},
      {K::doubles_3, 10, 4, 2, 4, L},
      {K::doubles_3, 10, 0, 4, 2, L},
      {K::doubles_3, 10, 0, 2, 2, S},
      {K::doubles_3, 10, 0, 6, 6, S},
      {K::doubles_3, 10, 0, 3, 4, L},
      {K::doubles_3, 10, 5, 1, 2, S},
      {K::doubles_2, 10, 0, 1, 3, L},
      {K::doubles_5, 10, 0, 4, 6, L},
      {K::doubles_4, 10, 0, 6, 1, L},
      {K::doubles_5, 10, 0, 1, 1, S},
  });
}

TEST_F(Settlement, WinnerAndLoserLinesComeInSlotOrder) {
  // A field bet and a bet to lose on 8, on a come-out 7.
  put(1, K::field, 10);
  put(2, K::to_lose_8, 10);
  roll(3, 4);
  table::throw_dice(terminal, random, state);
  transcript();
  table::settle_bets(terminal, state);
  EXPECT_EQ(transcript(),
            "\n"
            "Bet - [ Field Bet ] is a LOSSER...\n"
            "\n"
            "\n"
            "Bet - [ Bet to LOSE ] is a WINNER !\n"
            "\n"
            "Bet - [ Bet to LOSE ] pays you $18\n");
  EXPECT_EQ(state.wallet, 18);
}

TEST_F(Settlement, SettlementLinesCarryTheirColours) {
  rig.make_remote(true);
  put(1, K::field, 10);
  put(2, K::next_seven, 10);
  state.roll_count = 1;
  state.first_die = state.second_die = 1;
  state.dice_total = 2;
  table::settle_bets(terminal, state);
  const std::string yellow = "\x1b[1;33;40m", green = "\x1b[1;32;40m", white = "\x1b[1;37;40m",
                    red = "\x1b[1;31;40m";
  EXPECT_EQ(rig.take_sent(), yellow + "\r\n\r" + yellow + "\r\n\r" + yellow + "\r\n\r" + green +
                                 "Bet - [ Field Bet ] is a WINNER !\r\n\r" + yellow + "\r\n\r" + white +
                                 "Bet - [ Field Bet ] pays you $30\r\n\r" + red +
                                 "Bet - [ SEVEN ] is a LOSSER...\r\n\r");
}

}  // namespace
}  // namespace table_test
