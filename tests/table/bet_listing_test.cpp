// The bet listing, a row per occupied slot in the words of every kind, and the removal
// of bets with the pass line rule once the dice have rolled.
#include "table/bet_listing.h"
#include "table_rig.h"

namespace table_test {
namespace {

using K = BetKind;

using Listing = TableRig;

const std::string rule = "-------------------------------\n";

TEST_F(Listing, AnEmptyTable) {
  table::show_bets(terminal, state);
  EXPECT_EQ(transcript(), "\f\n\n        Player Bets\n\n      [ No Bets Placed ]\n");
}

TEST_F(Listing, AnEmptyTableInColour) {
  rig.make_remote(true);
  table::show_bets(terminal, state);
  const std::string sent = rig.take_sent();
  EXPECT_TRUE(has(sent, "\x1b[1;31;40m        Player Bets\r\n\r")) << sent;
  EXPECT_TRUE(has(sent, "\x1b[1;34;40m      [ No Bets Placed ]\r\n\r")) << sent;
}

TEST_F(Listing, OccupiedSlotsInSlotOrderBetweenRules) {
  put(2, K::pass_line, 25);
  put(5, K::to_win_4, 10);
  table::show_bets(terminal, state);
  EXPECT_EQ(transcript(), "\f\n\n        Player Bets\n" + rule + "$25  on PASS LINE\n" + rule +
                              "$10 [ Bet to Win ] - # 4\n" + rule + "\n");
}

TEST_F(Listing, EveryKindHasItsRow) {
  const std::pair<K, const char*> rows[] = {
      {K::pass_line, "$10  on PASS LINE"},
      {K::pass_odds, "$10  on PASS - free odds"},
      {K::dont_pass, "$10  on DON'T PASS"},
      {K::dont_pass_odds, "$10  on DON'T PASS - free odds"},
      {K::field, "$10  on FIELD"},
      {K::to_win_4, "$10 [ Bet to Win ] - # 4"},
      {K::to_win_5, "$10 [ Bet to Win ] - # 5"},
      {K::to_win_6, "$10 [ Bet to Win ] - # 6"},
      {K::to_win_8, "$10 [ Bet to Win ] - # 8"},
      {K::to_win_9, "$10 [ Bet to Win ] - # 9"},
      {K::to_win_10, "$10 [ Bet to Win ] - # 10"},
      {K::to_lose_4, "$10 [ Bet to Lose ] - # 4"},
      {K::to_lose_5, "$10 [ Bet to Lose ] - # 5"},
      {K::to_lose_6, "$10 [ Bet to Lose ] - # 6"},
      {K::to_lose_8, "$10 [ Bet to Lose ] - # 8"},
      {K::to_lose_9, "$10 [ Bet to Lose ] - # 9"},
      {K::to_lose_10, "$10 [ Bet to Lose ] - # 10"},
      {K::big_6, "$10  on BIG 6"},
      {K::big_8, "$10  on BIG 8"},
      {K::next_dicey, "$10  on NEXT ROLL - DICEY"},
      {K::next_horn, "$10  on NEXT ROLL - Horn Bet"},
      {K::next_seven, "$10  on NEXT ROLL - SEVEN"},
      {K::next_eleven, "$10  on NEXT ROLL - ELEVEN"},
      {K::next_three, "$10  on NEXT ROLL - THREE"},
      {K::next_boxcars, "$10  on NEXT ROLL - Boxcars"},
      {K::next_snake_eyes, "$10  on NEXT ROLL - Snake Eyes"},
      {K::doubles_2, "$10  on DOUBLES - # 2"},
      {K::doubles_3, "$10  on DOUBLES - # 3"},
      {K::doubles_4, "$10  on DOUBLES - # 4"},
      {K::doubles_5, "$10  on DOUBLES - # 5"},
  };
  for (const auto& [kind, row] : rows) {
    state = {};
    put(1, kind, 10);
    table::show_bets(terminal, state);
    EXPECT_EQ(transcript(), "\f\n\n        Player Bets\n" + rule + row + "\n" + rule + "\n");
  }
  state = {};
  put(3, K::doubles_3, 5);
  table::show_bets(terminal, state);
  EXPECT_TRUE(has(transcript(), "\n$5  on DOUBLES - # 3\n"));
}

using Removal = TableRig;

TEST_F(Removal, BeforeTheFirstRollEveryBetComesBack) {
  put(1, K::pass_line, 10);
  put(2, K::pass_odds, 10);
  put(4, K::field, 5);
  state.line_bet = true;
  table::remove_bets(terminal, state);
  EXPECT_EQ(transcript(), "   [ Bets Removed ]\n");
  EXPECT_EQ(state.wallet, 25);
  EXPECT_EQ(state.bets_left, 5);
  EXPECT_FALSE(state.line_bet);
  for (const table::BetSlot& slot : state.slots) EXPECT_EQ(slot.bet_kind, K::none);
}

TEST_F(Removal, AfterARollThePassLineStays) {
  put(1, K::pass_line, 10);
  put(2, K::pass_odds, 10);
  put(3, K::field, 5);
  state.line_bet = true;
  state.roll_count = 1;
  state.point = 6;
  table::remove_bets(terminal, state);
  EXPECT_EQ(transcript(), "PASS LINE bets cannot be deleted\n   [ Bets Removed ]\n");
  EXPECT_EQ(state.wallet, 15);
  EXPECT_EQ(state.bets_left, 4);
  EXPECT_TRUE(state.line_bet);
  EXPECT_EQ(state.slots[0].bet_kind, K::pass_line);
  EXPECT_EQ(state.slots[0].bet_amount, 10);
}

TEST_F(Removal, APassLineAloneAfterARollRemovesNothing) {
  put(2, K::pass_line, 10);
  state.line_bet = true;
  state.roll_count = 3;
  rig.make_remote(true);
  table::remove_bets(terminal, state);
  EXPECT_EQ(rig.take_sent(),
            "\x1b[1;31;40mPASS LINE bets cannot be deleted\r\n\r\x1b[1;33;40m   [ No Bets Placed ]\r\n\r");
  EXPECT_EQ(state.bets_left, 4);
  EXPECT_EQ(state.wallet, 0);
}

TEST_F(Removal, ADontPassComesBackAndFreesTheLine) {
  put(1, K::dont_pass, 20);
  put(2, K::dont_pass_odds, 10);
  state.line_bet = true;
  state.roll_count = 2;
  table::remove_bets(terminal, state);
  EXPECT_EQ(transcript(), "   [ Bets Removed ]\n");
  EXPECT_EQ(state.wallet, 30);
  EXPECT_FALSE(state.line_bet);
  EXPECT_EQ(state.bets_left, 5);
}

TEST_F(Removal, AnEmptyTable) {
  state.wallet = 40;
  table::remove_bets(terminal, state);
  EXPECT_EQ(transcript(), "   [ No Bets Placed ]\n");
  EXPECT_EQ(state.wallet, 40);
  EXPECT_EQ(state.bets_left, 5);
}

}  // namespace
}  // namespace table_test
