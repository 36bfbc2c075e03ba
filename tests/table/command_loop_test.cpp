// The command loop as the caller meets it: the panel, the command letter, the table's
// own refusals, the refund on quitting, and whole come-out cycles of throws.
#include "table_rig.h"

namespace table_test {
namespace {

using K = BetKind;

class Loop : public TableRig {
 protected:
  Loop() { state.wallet = 3000; }

  // Plays the keys; true when the visit ended inside the loop rather than by "q".
  bool play(const std::string& keys) {
    type(keys);
    return until_idle([&] { table.command_loop(); });
  }
  // The value a panel line showed last.
  static std::string last_panel(const std::string& lines, const std::string& label) {
    const std::size_t at = lines.rfind(label);
    if (at == std::string::npos) return "(none)";
    return lines.substr(at + label.size(), lines.find('\n', at) - at - label.size());
  }
};

const std::string panel_3000 =
    "\n"
    "\n"
    "In Your Wallet  > $3000\n"
    "Number of Bets  >  0\n"
    "Number of Rolls >  0\n"
    "Current   Point >  0\n"
    "\n";

TEST_F(Loop, ThePanelThenQuit) {
  EXPECT_FALSE(play("q\r"));
  EXPECT_EQ(transcript(), panel_3000 + "Select Bet  or  (?)  > q\n\n");
  EXPECT_EQ(state.wallet, 3000);
}

TEST_F(Loop, PanelLabelsAreCyanAndValuesRed) {
  rig.make_remote(true);
  play("q\r");
  const std::string sent = rig.take_sent();
  EXPECT_TRUE(has(sent, "\x1b[1;36;40mIn Your Wallet  > $\x1b[1;31;40m3000\r\n\r")) << sent;
  EXPECT_TRUE(has(sent, "\x1b[1;36;40mCurrent   Point >  \x1b[1;31;40m0\r\n\r")) << sent;
  EXPECT_TRUE(has(sent, "\x1b[1;36;40mSelect Bet  or  (?)  > ")) << sent;
}

TEST_F(Loop, TheWalletIsCutToWholeDollarsEachTurn) {
  state.wallet = 12.75f;
  play("q\r");
  EXPECT_EQ(last_panel(transcript(), "In Your Wallet  > $"), "12");
  EXPECT_EQ(state.wallet, 12);
}

TEST_F(Loop, BelowFiveDollarsWithNothingOnTheTableTheVisitEnds) {
  state.wallet = 4.5f;
  const double start = rig.clock.seconds_since_midnight();
  EXPECT_TRUE(play(""));
  EXPECT_EQ(transcript(), "\nYur outa CASH !   Return ASAP !!!\n");
  EXPECT_EQ(state.wallet, 4);
  EXPECT_EQ(rig.clock.seconds_since_midnight(), start);  // at once, not by the timeout
}

TEST_F(Loop, FiveDollarsIsEnoughToBet) {
  state.wallet = 5;
  play("c\r5\rq\r");
  EXPECT_EQ(state.slots[0].bet_kind, K::field);
  EXPECT_EQ(state.wallet, 5);  // refunded by "q"
  EXPECT_FALSE(has(transcript(), "Yur outa CASH"));
}

TEST_F(Loop, WithABetOnAndLittleCashOnlyTheBetLettersAreRefused) {
  rig.dir.write("DICEY.HLP", "How to play\r\n");
  rig.dir.write("DICEY.INF", "About the table\r\n");
  state.wallet = 13;
  // The field bet leaves $3 in the wallet.
  play("c\r10\ra\rb\rc\rd\re\rf\rg\rh\ri\rxd\rs\r?\ro\rr\rq\r");
  const std::string lines = transcript();
  for (const char* letter : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "xd"}) {
    EXPECT_TRUE(has(lines, "Select Bet  or  (?)  > " + std::string(letter) +
                               "\n\nYou don't have enough cash to make another bet !\n"))
        << letter;
  }
  EXPECT_TRUE(has(lines, "$10  on FIELD\n"));
  EXPECT_TRUE(has(lines, "How to play\n"));
  EXPECT_TRUE(has(lines, "About the table\n"));
  EXPECT_TRUE(has(lines, "   [ Bets Removed ]\n"));
  EXPECT_EQ(state.wallet, 13);

  state.wallet = 13;
  roll(5, 5);
  play("c\r10\rt\rq\r");
  EXPECT_TRUE(has(transcript(), "Bet - [ Field Bet ] pays you $20\n"));
  EXPECT_EQ(state.wallet, 23);
}

TEST_F(Loop, FiveBetsAllowOnlyAThrowAndTheListing) {
  play("c\r5\rc\r5\rc\r5\rc\r5\rc\r5\rq\rr\ro\rd\rs\r\rq\r");
  const std::string lines = transcript();
  const std::string full = "Only 5 bets are allowed  -  Please (T)hrow the dice.";
  for (const char* answer : {"q", "r", "o", "d"}) {
    EXPECT_TRUE(has(lines, "Select Bet  or  (?)  > " + std::string(answer) + "\n" + full + "\n")) << answer;
  }
  EXPECT_TRUE(has(lines, "Select Bet  or  (?)  > s\n\n\f\n\n        Player Bets\n"));
  EXPECT_TRUE(has(lines, "Select Bet  or  (?)  > \n\n"));
  EXPECT_TRUE(has(lines, "Outcome [8]"));  // the empty answer threw
  // The throw of 4 and 4 took the five field bets, so the last "q" left the table.
  EXPECT_EQ(state.bets_left, 5);
  EXPECT_EQ(state.wallet, 2975);
}

TEST_F(Loop, TheCommandIsTheLastCharacterInLowerCase) {
  const struct {
    const char* answer;
    bool throws;
  } cases[] = {{"t", true},      {"T", true},  {"throw t", true}, {"xt", true}, {"", true},
               {"throw", false}, {" ", false}, {"z", false},      {"tz", false}};
  for (const auto& c : cases) {
    play(std::string(c.answer) + "\rq\r");
    const std::string lines = transcript();
    EXPECT_EQ(has(lines, "Outcome ["), c.throws) << '"' << c.answer << '"';
    EXPECT_EQ(has(lines, "Try Again. . ."), !c.throws) << '"' << c.answer << '"';
  }
}

TEST_F(Loop, AnUnknownLetterIsToldToTryAgain) {
  play("w\rq\r");
  EXPECT_EQ(transcript(), panel_3000 + "Select Bet  or  (?)  > w\n\n\nTry Again. . .\n\n" + panel_3000 +
                              "Select Bet  or  (?)  > q\n\n");
}

TEST_F(Loop, LettersPlaceTheirKinds) {
  play("a\r4\r5\rb\r10\r5\rc\r5\rd\r5\rq\r");
  EXPECT_EQ(state.wallet, 3000);
  EXPECT_EQ(state.slots[0].bet_kind, K::to_win_4);
  EXPECT_EQ(state.slots[1].bet_kind, K::to_lose_10);
  EXPECT_EQ(state.slots[2].bet_kind, K::field);
  EXPECT_EQ(state.slots[3].bet_kind, K::pass_line);
  play("e\r5\rf\r3\r5\rg\r2\r5\rh\r5\ri\r5\r");
  EXPECT_EQ(state.slots[0].bet_kind, K::dont_pass);
  EXPECT_EQ(state.slots[1].bet_kind, K::next_seven);
  EXPECT_EQ(state.slots[2].bet_kind, K::doubles_2);
  EXPECT_EQ(state.slots[3].bet_kind, K::big_6);
  EXPECT_EQ(state.slots[4].bet_kind, K::big_8);
}

TEST_F(Loop, ThePanelCountsTheBetsOnTheTable) {
  play("c\r5\rh\r5\ri\r5\rq\r");
  EXPECT_EQ(last_panel(transcript(), "Number of Bets  >  "), "3");
}

TEST_F(Loop, HelpAndInformationFiles) {
  rig.dir.write("DICEY.HLP", "How to play\r\n");
  rig.dir.write("DICEY.INF", "About the table\r\n");
  play("?\ro\rq\r");
  const std::string lines = transcript();
  EXPECT_TRUE(has(lines, "> ?\n\n\f\nHow to play\n")) << lines;
  EXPECT_TRUE(has(lines, "> o\n\n\f\nAbout the table\n")) << lines;
}

TEST_F(Loop, QuitRefundsAllButAPassLineRolledOn) {
  roll(2, 4);  // come-out 6: the bet to win on 8 and the pass line stand
  play("d\r10\ra\r8\r5\rt\rn\rq\r");
  EXPECT_EQ(state.wallet, 2990);
  state.wallet = 3000;
  play("d\r10\ra\r8\r5\rq\r");
  EXPECT_EQ(state.wallet, 3000);
}

TEST_F(Loop, ANaturalKeepsThePassLineIntoANewComeOut) {
  roll(3, 4);
  play("d\r10\rt\rq\r");
  const std::string lines = transcript();
  EXPECT_FALSE(has(lines, "Dice DON'T PASS"));
  EXPECT_FALSE(has(lines, "Bet - "));
  EXPECT_EQ(last_panel(lines, "Number of Bets  >  "), "1");
  EXPECT_EQ(last_panel(lines, "Number of Rolls >  "), "0");
  EXPECT_FALSE(state.line_bet);
  EXPECT_EQ(state.wallet, 3000);  // not yet rolled on in the new cycle, so refunded
}

TEST_F(Loop, CrapsOnTheComeOutStartsANewComeOut) {
  roll(1, 1);
  play("e\r10\rt\rq\r");
  const std::string lines = transcript();
  EXPECT_TRUE(has(lines, "        DICEY !\n\n > You WIN <\n"));
  EXPECT_EQ(state.wallet, 3010);
  EXPECT_EQ(state.roll_count, 0);
  EXPECT_EQ(state.come_out_result, table::ComeOutResult::undecided);
}

TEST_F(Loop, ThePointMadeEndsTheCycle) {
  roll(2, 4);
  roll(3, 3);
  play("d\r10\rt\rn\rt\rq\r");
  const std::string lines = transcript();
  EXPECT_TRUE(has(lines, "Bet - [ PASS ] pays you $20\nDice PASS  -  Point  6\n")) << lines;
  EXPECT_EQ(last_panel(lines, "Current   Point >  "), "0");
  EXPECT_EQ(state.wallet, 3010);
}

TEST_F(Loop, ASevenOutPaysWhatWinsThenClearsTheTable) {
  roll(2, 4);
  roll(3, 4);
  play("d\r10\rb\r4\r10\rt\rn\rt\rq\r");
  const std::string lines = transcript();
  EXPECT_TRUE(has(lines, "Bet - [ Bet to LOSE ] pays you $14\nDice DON'T PASS  -  All Bets Cleared...\n"));
  EXPECT_FALSE(has(lines, "LOSSER"));
  EXPECT_EQ(last_panel(lines, "Number of Bets  >  "), "0");
  EXPECT_EQ(state.bets_left, 5);
  EXPECT_EQ(state.wallet, 2994);
}

TEST_F(Loop, TwelveInThePointPhaseSettlesOneRollBetsAndTheCycleGoesOn) {
  roll(2, 4);
  roll(6, 6);
  play("d\r10\rt\rn\rf\r6\r5\rt\rq\r");
  const std::string lines = transcript();
  EXPECT_TRUE(has(lines, "Bet - [ BOXCARS ] pays you $150\n"));
  EXPECT_EQ(last_panel(lines, "Number of Rolls >  "), "2");
  EXPECT_EQ(last_panel(lines, "Current   Point >  "), "6");
  EXPECT_EQ(state.wallet, 3135);  // the pass line, rolled on, is not refunded
}

TEST_F(Loop, APointIsForgottenWhenTheTableEmpties) {
  roll(2, 3);  // point 5
  roll(3, 3);  // the bet to win on 6 is paid and leaves the table empty
  play("a\r6\r10\rt\rt\rq\r");
  const std::string lines = transcript();
  EXPECT_FALSE(has(lines, "Dice PASS"));
  EXPECT_EQ(last_panel(lines, "Current   Point >  "), "0");
  EXPECT_EQ(last_panel(lines, "Number of Rolls >  "), "0");
  EXPECT_EQ(state.wallet, 3012);
}

TEST_F(Loop, APointMadeWithOnlyABetToWinStillPasses) {
  roll(2, 4);
  roll(3, 3);
  play("a\r8\r10\rt\rt\rq\r");
  const std::string lines = transcript();
  EXPECT_TRUE(has(lines, "Dice PASS  -  Point  6\n"));
  EXPECT_EQ(state.slots[0].bet_kind, K::to_win_8);
  EXPECT_EQ(state.roll_count, 0);
}

TEST_F(Loop, AThrowOnAnEmptyTableSetsAPointThatIsForgotten) {
  roll(2, 4);
  play("t\rq\r");
  const std::string lines = transcript();
  EXPECT_TRUE(has(lines, "      Outcome [6]\n   Come-Out Roll [6]\n\nNo bets placed - No cash paid\n"));
  EXPECT_FALSE(has(lines, "FREE-ODDS"));
  EXPECT_EQ(last_panel(lines, "Current   Point >  "), "0");
}

}  // namespace
}  // namespace table_test
