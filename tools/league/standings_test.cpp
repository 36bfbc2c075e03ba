// The standings the hub makes from the held score files, and the two views of them.
#include <gtest/gtest.h>

#include <regex>

#include "tools/league/standings.h"

namespace league {
namespace {

// Checks how held score files are merged into one table and how that table turns into the bulletin
// and the JSON. Nearly every test starts from the same two BBSes, changes a copy where its case
// needs it, runs the merge and compares rows or finished text. The addresses here tie a merged row
// back to the BBS it came from, so they must differ from each other. Two tests feed the views
// standings that were not merged: one built by hand with huge totals, and an empty one.
const FtnAddress alpha{21, 1, 101, 0, "fsxnet"};
const FtnAddress bravo{21, 1, 102, 0, "fsxnet"};
const FtnAddress hub{21, 1, 100, 0, "fsxnet"};

// Each list is richest first, and 5000 stands in both, so one tie spans the two BBSes. The totals
// are 5000 + 120 = 5120 for Alpha and 9000 + 5000 = 14000 for Bravo. The last member of each
// player is left empty here; the merge gives each row the address of its BBS.
std::vector<HeldScores> two_bbses() {
  return {
      {alpha, "Alpha BBS", {{5000, "12-20-2026", "JOHN Doe", {}}, {120, "12-01-2026", "ANN Lee", {}}}, {}},
      {bravo, "Bravo BBS", {{9000, "12-23-2026", "BOB Ray", {}}, {5000, "12-22-2026", "EVE Ng", {}}}, {}},
  };
}

// JOHN and EVE both hold 5000; JOHN comes first because Alpha is given before Bravo.
TEST(Standings, MergesEveryBbsRichestFirst) {
  const LeagueFile standings = merge_standings("L", hub, "2026-12-24T18:00:00Z", two_bbses());
  EXPECT_EQ(standings.kind, FileKind::standings);
  EXPECT_EQ(standings.from, hub);
  // Wallets are compared exactly, which works because whole numbers this small have an exact float
  // value.
  struct Row {
    const char* name;
    float wallet;
    FtnAddress bbs;
  } expected[] = {
      {"BOB Ray", 9000, bravo}, {"JOHN Doe", 5000, alpha}, {"EVE Ng", 5000, bravo}, {"ANN Lee", 120, alpha}};
  // Stops the test on a wrong count, since the loop runs to the size of the merged list and would
  // index past the end of the expected rows.
  ASSERT_EQ(standings.players.size(), std::size(expected));
  for (std::size_t i = 0; i < standings.players.size(); ++i) {
    EXPECT_EQ(standings.players[i].name, expected[i].name) << i;
    EXPECT_EQ(standings.players[i].wallet, expected[i].wallet) << i;
    EXPECT_EQ(standings.players[i].bbs, expected[i].bbs) << i;
  }
  ASSERT_EQ(standings.bbses.size(), 2u);
  EXPECT_EQ(standings.bbses[0].address, bravo);  // 14000 before 5120
  EXPECT_EQ(standings.bbses[0].total, 14000);
  EXPECT_EQ(standings.bbses[1].total, 5120);
}

// Three BBSes of 40 players make 120, more than the league keeps.
TEST(Standings, KeepsOnlyTheRichestPlayers) {
  std::vector<HeldScores> held;
  for (unsigned node = 1; node <= 3; ++node) {
    HeldScores scores{{21, 1, node, 0, "fsxnet"}, "BBS", {}, {}};
    // Wallets run upwards, 3000 to 3039 for node 3, so the input is poorest first and the merge
    // has to sort it rather than rely on the order of the file.
    for (int i = 0; i < 40; ++i) scores.players.push_back({static_cast<float>(node * 1000 + i), "", "P", {}});
    held.push_back(scores);
  }
  const LeagueFile standings = merge_standings("L", hub, "2026-12-24T18:00:00Z", held);
  ASSERT_EQ(standings.players.size(), max_players);
  EXPECT_EQ(standings.players.front().wallet, 3039);
  EXPECT_EQ(standings.players.back().wallet, 2030);  // 40 of node 3, then the 10 best of node 2
}

TEST(Standings, TheBulletinIsInTheStyleOfTheHighRollers) {
  const LeagueFile standings = merge_standings("DICEY High Rollers League", hub, "x", two_bbses());
  // The whole text is compared, so widths count too: a name fills 25 columns, and "$ " with its
  // number 16 more before the BBS.
  EXPECT_EQ(league_screen(standings),
            " \r\n \r\n"
            "DICEY High Rollers League\r\n"
            "----------------------------------------\r\n"
            "  1- BOB Ray                  $ 9000          Bravo BBS\r\n"
            "  2- JOHN Doe                 $ 5000          Alpha BBS\r\n"
            "  3- EVE Ng                   $ 5000          Bravo BBS\r\n"
            "  4- ANN Lee                  $ 120           Alpha BBS\r\n"
            " \r\n"
            "BBS TOTALS\r\n"
            "----------------------------------------\r\n"
            "  1- Bravo BBS                $ 14000\r\n"
            "  2- Alpha BBS                $ 5120\r\n");
}

// The league's longest hand is the longest any BBS sent, the first given of equal ones,
// shown after the totals with its BBS; without one the bulletin is as it always was.
TEST(Standings, TheBulletinEndsWithTheLeaguesLongestHand) {
  std::vector<HeldScores> held = two_bbses();
  // A BBS without players still counts: its hand of 31 competes, and its total shows as a row of $
  // 0. It is given last, so its hand loses the tie with JOHN's 31.
  held.push_back({hub, "Hub BBS", {}, LongestHand{31, "SAM Hub", {}}});
  held[0].longest = LongestHand{31, "JOHN Doe", {}};
  held[1].longest = LongestHand{12, "@BOB|Ray%", {}};
  const LeagueFile standings = merge_standings("L", hub, "x", held);
  ASSERT_TRUE(standings.longest.has_value());
  EXPECT_EQ(standings.longest->name, "JOHN Doe");
  EXPECT_EQ(standings.longest->bbs, alpha);
  const std::string screen = league_screen(standings);
  EXPECT_TRUE(
      screen.ends_with("  3- Hub BBS                  $ 0\r\n"
                       " \r\n"
                       "THE LEAGUE'S LONGEST HAND\r\n"
                       "----------------------------------------\r\n"
                       "     JOHN Doe                 31 rolls        Alpha BBS\r\n"))
      << screen;
  // With both hands of 31 gone, Bravo's 12 is the longest left, and its name shows the replaced
  // display codes.
  held[0].longest.reset();
  held[2].longest.reset();
  const LeagueFile shooter = merge_standings("L", hub, "x", held);
  EXPECT_TRUE(league_screen(shooter).ends_with("     ?BOB?Ray?                12 rolls        Bravo BBS\r\n"))
      << league_screen(shooter);
  // Neither the hand nor the hub's empty player list may change the JSON, which must equal that of
  // the plain two BBSes.
  EXPECT_EQ(league_json(shooter), league_json(merge_standings("L", hub, "x", two_bbses())));
  EXPECT_EQ(league_screen(merge_standings("L", hub, "x", two_bbses())).find("LONGEST"), std::string::npos);
}

// Names from other BBSes reach callers through the host's display of the bulletin,
// which would act on its codes; the JSON keeps them as they are.
TEST(Standings, TheBulletinSpeaksNoHostsDisplayCodes) {
  std::vector<HeldScores> held = two_bbses();
  held[0].bbs = "Alpha|04 BBS";
  held[0].players[0].name = "@INCLUDE:/etc/passwd@";
  held[1].players[0].name = "%UN 100%";
  const LeagueFile standings = merge_standings("L", hub, "x", held);
  const std::string screen = league_screen(standings);
  // Each code is replaced by one character, so the name keeps its length and the columns after it
  // stay in line.
  EXPECT_NE(screen.find("  1- ?UN 100?                 $ 9000          Bravo BBS\r\n"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("  2- ?INCLUDE:/etc/passwd?    $ 5000          Alpha?04 BBS\r\n"), std::string::npos)
      << screen;
  EXPECT_EQ(screen.find_first_of("@|%"), std::string::npos) << screen;
  const std::string json = league_json(standings);
  EXPECT_NE(json.find("\"name\": \"@INCLUDE:/etc/passwd@\", \"bbs\": \"Alpha|04 BBS\""), std::string::npos)
      << json;
}

// A total is shown whole however large: never a buffer its conversion did not fill.
TEST(Standings, ShowsEveryTotalAsDigits) {
  // Filled by hand, because a merge of float wallets could not reach 1e300.
  LeagueFile standings;
  standings.kind = FileKind::standings;
  standings.league = "L";
  // The second total is a full table of players who each hold the largest float: 50 times 3.4e38
  // is about 1.7e40, a number of 41 digits. The third is below one and shows as 0.
  standings.bbses = {
      {alpha, 1e300, "Alpha"}, {bravo, max_players * 3.4028235e38, "Bravo"}, {hub, 0.5, "Hub"}};
  const std::string screen = league_screen(standings);
  // If the heading were missing, find would give npos and substr would throw, which fails the test
  // as well.
  const std::string totals = screen.substr(screen.find("BBS TOTALS\r\n"));
  // The pattern has to match up to the end of the text, so nothing may follow the third row.
  EXPECT_TRUE(std::regex_match(totals, std::regex("BBS TOTALS\r\n-{40}\r\n"
                                                  "  1- Alpha +\\$ 1\\d{300}\r\n"
                                                  "  2- Bravo +\\$ 1\\d{40}\r\n"
                                                  "  3- Hub +\\$ 0\r\n")))
      << totals;
}

TEST(Standings, TheJsonListsEveryPlayerRichestFirst) {
  std::vector<HeldScores> held = two_bbses();
  held[0].bbs = "Alpha \"quoted\" \\ BBS";
  // Each hex escape ends at the first letter that is no hex digit, here R and l, so the literal
  // needs no splitting. The JSON must hold the same letters as UTF-8, two bytes each.
  held[0].players[0].name = "J\x81RG M\x94ller";  // code page 437 umlauts
  const std::string json = league_json(merge_standings("L", hub, "x", held));
  EXPECT_EQ(
      json,
      "[\n"
      "  {\"rank\": 1, \"name\": \"BOB Ray\", \"bbs\": \"Bravo BBS\", \"address\": \"21:1/102@fsxnet\", "
      "\"wallet\": 9000, \"date\": \"12-23-2026\"},\n"
      "  {\"rank\": 2, \"name\": \"J\xc3\xbcRG M\xc3\xb6ller\", \"bbs\": \"Alpha \\\"quoted\\\" \\\\ BBS\", "
      "\"address\": \"21:1/101@fsxnet\", \"wallet\": 5000, \"date\": \"12-20-2026\"},\n"
      "  {\"rank\": 3, \"name\": \"EVE Ng\", \"bbs\": \"Bravo BBS\", \"address\": \"21:1/102@fsxnet\", "
      "\"wallet\": 5000, \"date\": \"12-22-2026\"},\n"
      "  {\"rank\": 4, \"name\": \"ANN Lee\", \"bbs\": \"Alpha \\\"quoted\\\" \\\\ BBS\", "
      "\"address\": \"21:1/101@fsxnet\", \"wallet\": 120, \"date\": \"12-01-2026\"}\n"
      "]\n");
  // Without players the result is still a valid JSON array.
  EXPECT_EQ(league_json(LeagueFile{}), "[]\n");
}

}  // namespace
}  // namespace league
