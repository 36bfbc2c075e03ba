// The placement dialogues of the letters a to i: banners, choices, refusals, and the
// kind and stake that reach the slot.
#include "table/bet_placement.h"
#include "table_rig.h"

namespace table_test {
namespace {

using K = BetKind;
using Placement = void (*)(term::Talk&, table::TableState&);

class Placing : public TableRig {
 protected:
  Placing() { state.wallet = 1000; }

  // Runs a placement and gives the kind it put in the first slot.
  BetKind place(Placement placement, const std::string& keys) {
    type(keys);
    placement(terminal, state);
    return state.slots[0].bet_kind;
  }
  void empty_table() {
    state.slots = {};
    state.bets_left = 5;
    state.wallet = 1000;
    state.line_bet = false;
  }
};

TEST_F(Placing, PassLineTakesTheStakeAndTheLine) {
  EXPECT_EQ(place(table::place_pass_line, "10\r"), K::pass_line);
  EXPECT_EQ(transcript(), "PASS LINE\n\nAmount  $10\n");
  EXPECT_EQ(state.slots[0].bet_amount, 10);
  EXPECT_EQ(state.bets_left, 4);
  EXPECT_TRUE(state.line_bet);
  EXPECT_EQ(state.wallet, 990);
}

TEST_F(Placing, PassLineIsAllowedWhileAPointIsOn) {
  state.point = 8;
  EXPECT_EQ(place(table::place_pass_line, "10\r"), K::pass_line);
}

TEST_F(Placing, DontPassIsRefusedWhileAPointIsOnBeforeTheLineBetIsLookedAt) {
  state.point = 8;
  EXPECT_EQ(place(table::place_dont_pass, ""), K::none);
  EXPECT_EQ(transcript(), "DON'T PASS\nIllegal Bet...   A POINT has been established.\n");
  state.line_bet = true;
  place(table::place_dont_pass, "");
  EXPECT_EQ(transcript(), "DON'T PASS\nIllegal Bet...   A POINT has been established.\n");
  EXPECT_EQ(state.bets_left, 5);

  state.point = 0;
  state.line_bet = false;
  EXPECT_EQ(place(table::place_dont_pass, "25\r"), K::dont_pass);
  EXPECT_TRUE(state.line_bet);
}

TEST_F(Placing, ASecondLineBetIsRefusedWithoutAStakePrompt) {
  state.line_bet = true;
  EXPECT_EQ(place(table::place_pass_line, ""), K::none);
  EXPECT_EQ(transcript(), "PASS LINE\nYou have a LINE bet on the table.\n");
  EXPECT_EQ(place(table::place_dont_pass, ""), K::none);
  EXPECT_EQ(transcript(), "DON'T PASS\nYou have a LINE bet on the table.\n");
  EXPECT_EQ(state.wallet, 1000);
}

TEST_F(Placing, BoxNumbersGiveTheirKinds) {
  const struct {
    const char* answer;
    K to_win, to_lose;
  } cases[] = {
      {"4", K::to_win_4, K::to_lose_4},   {"5", K::to_win_5, K::to_lose_5},
      {"6", K::to_win_6, K::to_lose_6},   {"8", K::to_win_8, K::to_lose_8},
      {"9", K::to_win_9, K::to_lose_9},   {"10", K::to_win_10, K::to_lose_10},
      {"4.9", K::to_win_4, K::to_lose_4}, {" 6", K::to_win_6, K::to_lose_6},
  };
  for (const auto& c : cases) {
    empty_table();
    EXPECT_EQ(place(table::place_to_win, std::string(c.answer) + "\r5\r"), c.to_win) << c.answer;
    EXPECT_EQ(transcript(),
              "BET TO WIN\nSelect  4 - 5 - 6 - 8 - 9 - 10  > " + std::string(c.answer) + "\n\nAmount  $5\n");
    empty_table();
    EXPECT_EQ(place(table::place_to_lose, std::string(c.answer) + "\r5\r"), c.to_lose) << c.answer;
    EXPECT_EQ(transcript(),
              "BET TO LOSE\nSelect  4 - 5 - 6 - 8 - 9 - 10  > " + std::string(c.answer) + "\n\nAmount  $5\n");
  }
}

TEST_F(Placing, BoxNumberRefusals) {
  const std::string prompt = "Select  4 - 5 - 6 - 8 - 9 - 10  > ";
  // Off the list: told to sober up. Longer than three characters: asked again silently.
  for (const char* answer : {"7", "3", "11", "abc", "-4", "9e9"}) {
    place(table::place_to_win, std::string(answer) + "\r\r");
    EXPECT_EQ(transcript(),
              "BET TO WIN\n" + prompt + answer + "\nSober up and pay attention !\n" + prompt + "\n")
        << answer;
  }
  for (const char* answer : {"1000", "10.5", "4   "}) {
    place(table::place_to_lose, std::string(answer) + "\r\r");
    EXPECT_EQ(transcript(), "BET TO LOSE\n" + prompt + answer + "\n" + prompt + "\n") << answer;
  }
  EXPECT_EQ(state.bets_left, 5);
  EXPECT_EQ(state.wallet, 1000);
}

TEST_F(Placing, NextRollChoicesRoundToTheNearestAndHalvesToEven) {
  const struct {
    const char* answer;
    K kind;
  } cases[] = {{"1", K::next_dicey},      {"2", K::next_horn},      {"3", K::next_seven},
               {"4", K::next_eleven},     {"5", K::next_three},     {"6", K::next_boxcars},
               {"7", K::next_snake_eyes}, {"1.6", K::next_horn},    {"2.5", K::next_horn},
               {"3.5", K::next_eleven},   {"0.5001", K::next_dicey}};
  for (const auto& c : cases) {
    empty_table();
    EXPECT_EQ(place(table::place_next_roll, std::string(c.answer) + "\r5\r"), c.kind) << c.answer;
    EXPECT_EQ(transcript(),
              "NEXT ROLL\n\nSelect  (1-7) or  (?)  > " + std::string(c.answer) + "\n\nAmount  $5\n");
  }
}

TEST_F(Placing, NextRollShowsItsMenuForAQuestionOrAChoiceOffIt) {
  const std::string prompt = "Select  (1-7) or  (?)  > ";
  const std::string menu =
      "\n"
      "[1] DICEY       (2,3,12)\n"
      "[2] Horn bet    (2,3,11,12)\n"
      "[3] Seven\n"
      "[4] Eleven\n"
      "[5] Three\n"
      "[6] Boxcars\n"
      "[7] Snake eyes\n"
      "\n";
  for (const char* answer : {"?", "0", "8", "-1", "0.5", "7.5", "abc", "99999"}) {
    place(table::place_next_roll, std::string(answer) + "\r\r");
    EXPECT_EQ(transcript(), "NEXT ROLL\n\n" + prompt + answer + "\n" + menu + prompt + "\n") << answer;
  }
  EXPECT_EQ(state.bets_left, 5);
}

TEST_F(Placing, MenuLinesAreWhite) {
  rig.make_remote(true);
  place(table::place_next_roll, "?\r\r");
  EXPECT_TRUE(has(rig.take_sent(), "\x1b[1;37;40m[7] Snake eyes\r\n\r"));
}

TEST_F(Placing, DoublesChoices) {
  const std::string prompt = "Select  2 - 3 - 4 - 5  ? ";
  const struct {
    const char* answer;
    K kind;
  } cases[] = {{"2", K::doubles_2},
               {"3", K::doubles_3},
               {"4", K::doubles_4},
               {"5", K::doubles_5},
               {"4.5", K::doubles_4}};
  for (const auto& c : cases) {
    empty_table();
    EXPECT_EQ(place(table::place_doubles, std::string(c.answer) + "\r5\r"), c.kind) << c.answer;
    EXPECT_EQ(transcript(), "DOUBLES * DOUBLES\n" + prompt + c.answer + "\n\nAmount  $5\n");
  }
  // Off the list: asked again without a word.
  for (const char* answer : {"1", "6", "abc", "1e9"}) {
    empty_table();
    place(table::place_doubles, std::string(answer) + "\r\r");
    EXPECT_EQ(transcript(), "DOUBLES * DOUBLES\n" + prompt + answer + "\n" + prompt + "\n") << answer;
    EXPECT_EQ(state.bets_left, 5);
  }
}

TEST_F(Placing, SingleKindBanners) {
  const struct {
    Placement placement;
    K kind;
    const char* lead;  // the lines before the stake prompt
  } cases[] = {
      {table::place_field, K::field, "BET ON FIELD\n\n"},
      {table::place_big_6, K::big_6, "BIG 6 BET\n\n\n"},
      {table::place_big_8, K::big_8, "BIG 8 BET\n\n"},
  };
  for (const auto& c : cases) {
    empty_table();
    EXPECT_EQ(place(c.placement, "7\r"), c.kind);
    EXPECT_EQ(transcript(), std::string(c.lead) + "Amount  $7\n");
    EXPECT_EQ(state.slots[0].bet_amount, 7);
  }
}

TEST_F(Placing, AnEmptyChoiceOrAZeroStakeLeavesTheTableAsItWas) {
  const struct {
    Placement placement;
    const char* keys;
  } cases[] = {
      {table::place_to_win, "\r"},       {table::place_to_lose, "6\r0\r"}, {table::place_next_roll, "\r"},
      {table::place_next_roll, "3\r\r"}, {table::place_doubles, "\r"},     {table::place_doubles, "2\rabc\r"},
      {table::place_pass_line, "0\r"},   {table::place_dont_pass, "\r"},   {table::place_big_6, "0.9\r"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(place(c.placement, c.keys), K::none) << c.keys;
    EXPECT_EQ(state.bets_left, 5);
    EXPECT_EQ(state.wallet, 1000);
    EXPECT_FALSE(state.line_bet);
  }
}

TEST_F(Placing, ANewBetGoesIntoTheLowestEmptySlot) {
  put(1, K::field, 5);
  put(3, K::field, 5);
  type("20\r");
  table::place_big_8(terminal, state);
  EXPECT_EQ(state.slots[1].bet_kind, K::big_8);
  EXPECT_EQ(state.slots[1].bet_amount, 20);
  EXPECT_EQ(state.bets_left, 2);
}

}  // namespace
}  // namespace table_test
