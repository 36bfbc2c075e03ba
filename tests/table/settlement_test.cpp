// Every kind's verdict on the come-out and in the point phase: which totals pay it (and
// exactly how much, stake included, fraction dropped), which take it and which leave it
// standing, and the lines the line bets show ahead of it; then how the settlement pass
// carries verdicts out, in slot order, with their exact lines, colours and money.
#include <map>

#include "table/dice.h"
#include "table/settlement.h"
#include "table/verdict.h"
#include "table_rig.h"

namespace table_test {
namespace {

using K = BetKind;

using Result = table::Outcome;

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
  return std::string(table::kind_info(c.kind).name) + " $" + std::to_string(c.stake) + " point " +
         std::to_string(c.point) + " dice " + std::to_string(c.first) + "+" + std::to_string(c.second);
}

table::Throw dice(int first, int second) {
  return {static_cast<std::int16_t>(first), static_cast<std::int16_t>(second),
          static_cast<std::int16_t>(first + second)};
}

// The round as the settlement pass meets it after the throw: on the come-out roll a
// natural or craps has decided the come-out and any other total is the new point.
table::Round round_after(int point, int first, int second) {
  using R = table::ComeOutResult;
  if (point != 0) return {static_cast<float>(point), 2, R::undecided};
  switch (first + second) {
    case 7:
    case 11:
      return {0, 1, R::decided};
    case 2:
    case 3:
    case 12:
      return {0, 1, R::craps};
    default:
      return {static_cast<float>(first + second), 1, R::undecided};
  }
}

class Settlement : public TableRig {
 protected:
  // The verdict on one bet, and what a winner is paid, stake included.
  static void check(const Case& c) {
    SCOPED_TRACE(describe(c));
    const table::Verdict verdict =
        table::verdict_for(c.kind, dice(c.first, c.second), round_after(c.point, c.first, c.second));
    EXPECT_EQ(verdict.outcome, c.result);
    if (c.result == Result::wins) {
      EXPECT_EQ(table::payout_at(static_cast<std::int16_t>(c.stake), verdict.odds), c.paid);
    }
  }

  static void check_all(std::initializer_list<Case> cases) {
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

TEST_F(Settlement, LineVerdictsShowTheirLinesAheadAndDecideTheLine) {
  const struct {
    K kind;
    int point, first, second;
    std::string_view lead;
    bool red, decides;
  } cases[] = {
      {K::dont_pass, 0, 3, 4, " > You LOSE <", false, false},
      {K::dont_pass, 0, 5, 6, " > You LOSE <", false, false},
      {K::dont_pass, 0, 6, 6, "STAND-OFF  -  Roll was 12.", false, true},
      {K::dont_pass, 0, 1, 1, " > You WIN <", false, false},
      {K::dont_pass, 0, 2, 1, " > You WIN <", false, false},
      {K::dont_pass, 0, 2, 4, "", false, false},
      {K::dont_pass, 4, 2, 2, "Point made - You LOSE", true, true},
      {K::dont_pass, 4, 3, 4, "Shooter DICEY out - You WIN", true, false},
      {K::dont_pass, 4, 6, 6, "", false, false},
      {K::pass_line, 6, 3, 3, "", false, true},
      {K::pass_line, 6, 3, 4, "", false, false},
      {K::pass_line, 0, 3, 4, "", false, false},
      {K::pass_odds, 6, 3, 3, "", false, false},
      {K::dont_pass_odds, 4, 2, 2, "", false, false},
      {K::dont_pass_odds, 4, 3, 4, "", false, false},
  };
  for (const auto& c : cases) {
    const table::Verdict verdict =
        table::verdict_for(c.kind, dice(c.first, c.second), round_after(c.point, c.first, c.second));
    SCOPED_TRACE(std::string(table::kind_info(c.kind).name) + " point " + std::to_string(c.point) + " dice " +
                 std::to_string(c.first) + "+" + std::to_string(c.second));
    EXPECT_EQ(verdict.lead.text, c.lead);
    EXPECT_EQ(verdict.lead.red, c.red);
    EXPECT_EQ(verdict.decides_line, c.decides);
  }
}

TEST_F(Settlement, OtherKindsShowNothingAheadAndNeverReadThePointOrTheComeOut) {
  using R = table::ComeOutResult;
  for (int code = table::code(K::field); code <= table::kind_count; ++code) {
    const K kind = table::kind_of(static_cast<std::int16_t>(code));
    for (int first = 1; first <= 6; ++first) {
      for (int second = 1; second <= 6; ++second) {
        for (std::int16_t roll_count : {1, 2, 5}) {
          const table::Verdict plain =
              table::verdict_for(kind, dice(first, second), {0, roll_count, R::undecided});
          EXPECT_TRUE(plain.lead.text.empty());
          EXPECT_FALSE(plain.decides_line);
          for (const table::Round round :
               {table::Round{4, roll_count, R::decided}, table::Round{6, roll_count, R::craps},
                table::Round{10, roll_count, R::undecided}}) {
            const table::Verdict verdict = table::verdict_for(kind, dice(first, second), round);
            EXPECT_EQ(verdict.outcome, plain.outcome)
                << table::kind_info(kind).name << " " << first << "+" << second;
            EXPECT_EQ(table::payout_at(10, verdict.odds), table::payout_at(10, plain.odds));
          }
        }
      }
    }
  }
}

TEST_F(Settlement, EveryKindsWinnerAndLoserLinesCarryItsTitle) {
  for (const auto& [kind, title] : titles) {
    SCOPED_TRACE(title);
    state = {};
    put(2, kind, 10);
    table::apply_verdict(terminal, state, 2, table::wins_at(table::even_money));
    EXPECT_EQ(transcript(), "\n\nBet - " + title + " is a WINNER !\n\nBet - " + title + " pays you $20\n");
    EXPECT_EQ(state.wallet, 20);
    EXPECT_EQ(state.slots[1].bet_kind, K::none);
    EXPECT_EQ(state.slots[1].bet_amount, 0);
    EXPECT_EQ(state.bets_left, 5);

    put(4, kind, 10);
    table::apply_verdict(terminal, state, 4, table::loses());
    EXPECT_EQ(transcript(), "Bet - " + title + " is a LOSSER...\n");
    EXPECT_EQ(state.wallet, 20);
    EXPECT_EQ(state.slots[3].bet_kind, K::none);
    EXPECT_EQ(state.bets_left, 5);
  }
}

TEST_F(Settlement, AStandingBetStaysAndAStandOffGivesTheStakeAloneBack) {
  put(1, K::to_win_6, 10);
  table::apply_verdict(terminal, state, 1, table::stands());
  EXPECT_EQ(transcript(), "");
  EXPECT_EQ(state.slots[0].bet_kind, K::to_win_6);
  EXPECT_EQ(state.slots[0].bet_amount, 10);
  EXPECT_EQ(state.bets_left, 4);
  EXPECT_EQ(state.wallet, 0);

  state = {};
  put(3, K::dont_pass, 25);
  roll(6, 6);
  table::throw_dice(terminal, random, state);
  transcript();
  table::settle_bets(terminal, state);
  EXPECT_EQ(transcript(), "\nSTAND-OFF  -  Roll was 12.\n");
  EXPECT_EQ(state.wallet, 25);
  EXPECT_EQ(state.bets_left, 5);
  EXPECT_EQ(state.come_out_result, table::ComeOutResult::decided);
  EXPECT_EQ(state.after_roll, table::AfterRoll::new_come_out);
}

TEST_F(Settlement, ASlotIsJudgedOnTheComeOutResultTheSlotsBeforeItLeft) {
  // Two don't pass bets on a come-out 12: the first stands off and so decides the
  // line, which the second then reads as a natural.
  put(1, K::dont_pass, 10);
  put(3, K::dont_pass, 20);
  roll(6, 6);
  table::throw_dice(terminal, random, state);
  transcript();
  table::settle_bets(terminal, state);
  EXPECT_EQ(transcript(),
            "\n"
            "STAND-OFF  -  Roll was 12.\n"
            " > You LOSE <\n"
            "Bet - [ DON'T PASS ] is a LOSSER...\n");
  EXPECT_EQ(state.wallet, 10);
  EXPECT_EQ(state.bets_left, 5);
}

TEST_F(Settlement, TheLinesOfADontPassDecidedInThePointPhaseAreRed) {
  rig.make_remote(true);
  const std::string yellow = "\x1b[1;33;40m", green = "\x1b[1;32;40m", white = "\x1b[1;37;40m",
                    red = "\x1b[1;31;40m";
  put(1, K::dont_pass, 10);
  state.point = 4;
  state.roll_count = 2;
  state.first_die = 3;
  state.second_die = 4;
  state.dice_total = 7;
  table::settle_bets(terminal, state);
  EXPECT_EQ(rig.take_sent(), yellow + "\r\n\r" + red + "Shooter DICEY out - You WIN\r\n\r" + yellow +
                                 "\r\n\r" + yellow + "\r\n\r" + green +
                                 "Bet - [ DON'T PASS ] is a WINNER !\r\n\r" + yellow + "\r\n\r" + white +
                                 "Bet - [ DON'T PASS ] pays you $20\r\n\r" + white +
                                 "Dice DON'T PASS  -  All Bets Cleared...\r\n\r");

  put(1, K::dont_pass, 10);
  state.first_die = state.second_die = 2;
  state.dice_total = 4;
  state.come_out_result = table::ComeOutResult::undecided;
  table::settle_bets(terminal, state);
  EXPECT_EQ(rig.take_sent(), yellow + "\r\n\r" + red + "Point made - You LOSE\r\n\r" + red +
                                 "Bet - [ DON'T PASS ] is a LOSSER...\r\n\r" + white +
                                 "Dice PASS  -  Point  4\r\n\r");
  EXPECT_EQ(state.come_out_result, table::ComeOutResult::decided);
  EXPECT_EQ(state.wallet, 20);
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
