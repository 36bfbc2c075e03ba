// The stake and free-odds dialogues: silent ways out, each refusal with its message and
// a new prompt, the limits tested before the wallet, and the money moved only at the end.
#include "table/bet_amount.h"
#include "table_rig.h"

namespace table_test {
namespace {

using K = BetKind;

class Stake : public TableRig {
 protected:
  table::StakeEntry ask(const std::string& keys) {
    type(keys);
    return table::ask_bet_amount(terminal, state);
  }
};

TEST_F(Stake, AnswersWithoutAStakeEndTheDialogueSilently) {
  for (const char* answer : {"", "0", "abc", "$25", "0.5", "-0.5", "  0"}) {
    state.wallet = 100;
    const table::StakeEntry entry = ask(std::string(answer) + "\r");
    EXPECT_EQ(entry.entered_amount, 0) << answer;
    EXPECT_EQ(state.wallet, 100) << answer;
    EXPECT_EQ(transcript(), "\nAmount  $" + std::string(answer) + "\n") << answer;
  }
}

TEST_F(Stake, AcceptedStakesAreWholeDollarsOutOfTheWallet) {
  const struct {
    const char* answer;
    float wallet;
    float stake;
  } cases[] = {{"5", 100, 5},  {"5.9", 100, 5},  {"500", 600, 500},
               {"80", 80, 80}, {" 25", 100, 25}, {"2e2", 300, 200}};
  for (const auto& c : cases) {
    state.wallet = c.wallet;
    EXPECT_EQ(ask(std::string(c.answer) + "\r").entered_amount, c.stake) << c.answer;
    EXPECT_EQ(state.wallet, c.wallet - c.stake) << c.answer;
    EXPECT_EQ(transcript(), "\nAmount  $" + std::string(c.answer) + "\n");
  }
}

TEST_F(Stake, RefusedStakesAreToldAndAskedAgain) {
  const std::string cheap = "Comon' you cheap skate !  Bet at least 5 bucks.";
  const struct {
    const char* answer;
    float wallet;
    std::string message;
  } cases[] = {
      {"4", 100, cheap},
      {"4.9", 100, cheap},
      {"-20", 100, cheap},
      {"-1", 100, cheap},
      {"-1e40", 100, cheap},
      {"501", 1000, "Sorry, I can't cover a $501 bet.  $500.00 Max."},
      {"600", 50, "Sorry, I can't cover a $600 bet.  $500.00 Max."},
      {"400", 50, "You only have $50 in your wallet  !"},
      {"81", 80, "You only have $80 in your wallet  !"},
  };
  for (const auto& c : cases) {
    state.wallet = c.wallet;
    EXPECT_EQ(ask(std::string(c.answer) + "\r0\r").entered_amount, 0) << c.answer;
    EXPECT_EQ(state.wallet, c.wallet);
    EXPECT_EQ(transcript(), "\nAmount  $" + std::string(c.answer) + "\n" + c.message + "\n\nAmount  $0\n");
  }
}

TEST_F(Stake, AnAmountBeyondSinglePrecisionIsRefusedAsTooBig) {
  state.wallet = 100;
  EXPECT_EQ(ask("1e39\r10\r").entered_amount, 10);
  const std::string lines = transcript();
  EXPECT_TRUE(has(lines, "\nAmount  $1e39\nSorry, I can't cover a $")) << lines;
  EXPECT_EQ(state.wallet, 90);
}

TEST_F(Stake, AmountsBeyondEveryRangeCountAsAboveTheMaximumOrBelowTheMinimum) {
  const std::string cheap = "Comon' you cheap skate !  Bet at least 5 bucks.";
  const struct {
    const char* answer;
    std::string message;
  } cases[] = {
      {"1e999", "Sorry, I can't cover a $3.402823E+38 bet.  $500.00 Max."},  // beyond double precision too
      {"99999999999", "Sorry, I can't cover a $1E+11 bet.  $500.00 Max."},
      {"-1e999", cheap},
  };
  for (const auto& c : cases) {
    state.wallet = 1e30f;
    EXPECT_EQ(ask(std::string(c.answer) + "\r0\r").entered_amount, 0) << c.answer;
    EXPECT_EQ(transcript(), "\nAmount  $" + std::string(c.answer) + "\n" + c.message + "\n\nAmount  $0\n");
    EXPECT_EQ(state.wallet, 1e30f);
  }
}

TEST_F(Stake, FreeSlotIsTheLowestEmptyOne) {
  state.wallet = 100;
  put(1, K::field, 5);
  put(2, K::field, 5);
  put(4, K::field, 5);
  EXPECT_EQ(ask("\r").free_slot, 3);
  state.slots[0] = {};
  EXPECT_EQ(ask("\r").free_slot, 1);
}

TEST_F(Stake, PromptAndMessagesHaveTheirColours) {
  rig.make_remote(true);
  state.wallet = 50;
  ask("3\r60\r0\r");
  const std::string sent = rig.take_sent();
  EXPECT_TRUE(has(sent, "\x1b[1;31;40mAmount  $")) << sent;
  EXPECT_TRUE(has(sent, "\x1b[1;37;40mComon' you cheap skate !")) << sent;
  EXPECT_TRUE(has(sent, "\x1b[1;31;40mYou only have $50 in your wallet  !")) << sent;
}

class FreeOdds : public TableRig {
 protected:
  FreeOdds() {
    state.wallet = 200;
    put(1, K::pass_line, 50);
    state.point = 6;
    state.roll_count = 1;
  }
  void offer(const std::string& keys) {
    type(keys);
    table::offer_free_odds(terminal, state);
  }
};

TEST_F(FreeOdds, NoOfferWithoutAFreeSlotCashOrALineBet) {
  put(2, K::field, 5);
  put(3, K::field, 5);
  put(4, K::field, 5);
  put(5, K::field, 5);
  offer("");
  EXPECT_EQ(transcript(), "");

  state.slots[4] = {};
  ++state.bets_left;
  state.wallet = 0;
  offer("");
  EXPECT_EQ(transcript(), "");

  state.wallet = 200;
  state.slots[0] = {K::big_6, 50};
  offer("");
  EXPECT_EQ(transcript(), "");
  EXPECT_EQ(state.bets_left, 1);
}

TEST_F(FreeOdds, OnlyYAcceptsTheOffer) {
  for (const char* answer : {"yes", "N", "n", "", " y"}) {
    offer(std::string(answer) + "\r");
    EXPECT_EQ(transcript(), "\nDo you want a [FREE-ODDS] bet  Y/N  >" + std::string(answer) + "\n");
  }
  for (const char* answer : {"y", "Y"}) {
    offer(std::string(answer) + "\r\r");
    EXPECT_EQ(transcript(),
              "\nDo you want a [FREE-ODDS] bet  Y/N  >" + std::string(answer) + "\n\nHow much [1- 50]  >\n");
  }
  EXPECT_EQ(state.bets_left, 4);
  EXPECT_EQ(state.wallet, 200);
}

TEST_F(FreeOdds, AmountsFromOneToTheLineBetAreAccepted) {
  offer("y\r3\r");
  EXPECT_EQ(transcript(), "\nDo you want a [FREE-ODDS] bet  Y/N  >y\n\nHow much [1- 50]  >3\n");
  EXPECT_EQ(state.slots[1].bet_kind, K::pass_odds);
  EXPECT_EQ(state.slots[1].bet_amount, 3);
  EXPECT_EQ(state.bets_left, 3);
  EXPECT_EQ(state.wallet, 197);
}

TEST_F(FreeOdds, RefusedAmountsAreToldAndAskedAgain) {
  const std::string cheap = "Comon' you cheap skate !  Bet at least 5 bucks.";
  const struct {
    const char* answer;
    std::string message;
  } cases[] = {
      {"60", "Sorry, I can't cover a $60 bet.  $500.00 Max."},
      {"-1", cheap},
      {"0.5", cheap},
      {"abc", cheap},
      {"00", cheap},
  };
  for (const auto& c : cases) {
    offer("y\r" + std::string(c.answer) + "\r0\r");
    EXPECT_EQ(transcript(), "\nDo you want a [FREE-ODDS] bet  Y/N  >y\n\nHow much [1- 50]  >" +
                                std::string(c.answer) + "\n" + c.message + "\n\nHow much [1- 50]  >0\n");
  }
  EXPECT_EQ(state.bets_left, 4);
  EXPECT_EQ(state.wallet, 200);
}

TEST_F(FreeOdds, TheWalletCapsTheOdds) {
  state.wallet = 30;
  offer("y\r31\r30\r");
  EXPECT_EQ(transcript(),
            "\nDo you want a [FREE-ODDS] bet  Y/N  >y\n\nHow much [1- 30]  >31\n"
            "Sorry, I can't cover a $31 bet.  $500.00 Max.\n\nHow much [1- 30]  >30\n");
  EXPECT_EQ(state.wallet, 0);
  EXPECT_EQ(state.slots[1].bet_amount, 30);

  // Above a maximum below 5, the message is the cheap-skate one.
  state = {};
  put(1, K::dont_pass, 50);
  state.wallet = 3;
  offer("y\r4\r3\r");
  EXPECT_TRUE(has(transcript(), "How much [1- 3]  >4\nComon' you cheap skate !  Bet at least 5 bucks.\n"));
  EXPECT_EQ(state.slots[1].bet_kind, K::dont_pass_odds);
  EXPECT_EQ(state.wallet, 0);
}

TEST_F(FreeOdds, AHugeWalletLeavesTheLineStakeAsTheMaximum) {
  state.wallet = 3e38f;
  offer("y\r1e39\r50\r");
  EXPECT_EQ(transcript(),
            "\nDo you want a [FREE-ODDS] bet  Y/N  >y\n\nHow much [1- 50]  >1e39\n"
            "Sorry, I can't cover a $3.402823E+38 bet.  $500.00 Max.\n\nHow much [1- 50]  >50\n");
  EXPECT_EQ(state.slots[1].bet_kind, K::pass_odds);
  EXPECT_EQ(state.slots[1].bet_amount, 50);
  EXPECT_EQ(state.wallet, 3e38f - 50.0f);  // single precision: the $50 is lost in its rounding
}

TEST_F(FreeOdds, AWalletBelowTheSixteenBitRangeCapsTheOddsAtItsEnd) {
  state.wallet = -1e9f;
  offer("y\r10\r0\r");
  EXPECT_EQ(transcript(),
            "\nDo you want a [FREE-ODDS] bet  Y/N  >y\n\nHow much [1--32768]  >10\n"
            "Sorry, I can't cover a $10 bet.  $500.00 Max.\n\nHow much [1--32768]  >0\n");
  EXPECT_EQ(state.bets_left, 4);
  EXPECT_EQ(state.wallet, -1e9f);
}

TEST_F(FreeOdds, TheOddsGoIntoTheLowestEmptySlot) {
  state = {};
  state.wallet = 100;
  put(3, K::dont_pass, 20);
  put(2, K::field, 5);
  offer("Y\r20\r");
  EXPECT_EQ(state.slots[0].bet_kind, K::dont_pass_odds);
  EXPECT_EQ(state.slots[0].bet_amount, 20);
  EXPECT_EQ(state.bets_left, 2);
  EXPECT_EQ(state.wallet, 80);
}

}  // namespace
}  // namespace table_test
