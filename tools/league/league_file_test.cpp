// The league's files: what is written reads back the same, and any damage or
// stranger's file is refused with the reason.
#include <gtest/gtest.h>

#include <regex>

#include "tools/league/league_file.h"
#include "tools/league/league_sign.h"
#include "tools/league/league_text.h"

namespace league {
namespace {

// Checks the league files' writer and readers against each other, starting from one small score
// file and one small standings file built in memory. The samples are written to text, and the text
// is read back whole, cut short or altered. For the altered cases, edited swaps one piece and
// resealed then renews the checksum, so the reader gets as far as the field in question; text
// altered without resealed must fail on the checksum instead. Most refusals are kept as tables of
// cases that a loop runs through the reader.
LeagueFile sample_scores() {
  LeagueFile file;
  file.kind = FileKind::scores;
  file.league = "DICEY High Rollers League";
  file.from = FtnAddress{21, 1, 101, 0, "fsxnet"};
  file.bbs = "Alpha BBS";
  file.made = "2026-12-24T18:00:00Z";
  file.players = {{12500.5f, "12-24-2026", "JOHN Doe", {}}, {3000, "01-02-2026", "ANN Lee", {}}};
  return file;
}

// The counterpart from the hub: `bbs` stays empty because the name and address stand in the BBS
// lines. The total is the sum of the two wallets, 12500.5 + 3000 = 15500.5.
LeagueFile sample_standings() {
  LeagueFile file;
  file.kind = FileKind::standings;
  file.league = "DICEY High Rollers League";
  file.from = FtnAddress{21, 1, 100, 0, "fsxnet"};
  file.made = "2026-12-24T18:05:00Z";
  // Shared by the BBS line and both players, since the reader refuses a player whose address has
  // no BBS line.
  const FtnAddress alpha{21, 1, 101, 0, "fsxnet"};
  file.bbses = {{alpha, 15500.5, "Alpha BBS"}};
  file.players = {{12500.5f, "12-24-2026", "JOHN Doe", alpha}, {3000, "01-02-2026", "ANN Lee", alpha}};
  return file;
}

// Leaves signature and signed_length out, as the reader fills them in and the samples have none;
// this way a signed file can be compared with the unsigned one it was made from.
void expect_same(const LeagueFile& a, const LeagueFile& b) {
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.league, b.league);
  EXPECT_EQ(a.from, b.from);
  EXPECT_EQ(a.bbs, b.bbs);
  EXPECT_EQ(a.made, b.made);
  // Stops this function on a mismatch, so the loop below does not index past the shorter list.
  ASSERT_EQ(a.bbses.size(), b.bbses.size());
  for (std::size_t i = 0; i < a.bbses.size(); ++i) {
    EXPECT_EQ(a.bbses[i].address, b.bbses[i].address);
    // Exact equality is right even for floating point, because numbers are written in a form that
    // reads back to the same value.
    EXPECT_EQ(a.bbses[i].total, b.bbses[i].total);
    EXPECT_EQ(a.bbses[i].name, b.bbses[i].name);
  }
  ASSERT_EQ(a.players.size(), b.players.size());
  for (std::size_t i = 0; i < a.players.size(); ++i) {
    EXPECT_EQ(a.players[i].wallet, b.players[i].wallet);
    EXPECT_EQ(a.players[i].date, b.players[i].date);
    EXPECT_EQ(a.players[i].name, b.players[i].name);
    EXPECT_EQ(a.players[i].bbs, b.players[i].bbs);
  }
  ASSERT_EQ(a.longest.has_value(), b.longest.has_value());
  if (a.longest) {
    EXPECT_EQ(a.longest->rolls, b.longest->rolls);
    EXPECT_EQ(a.longest->name, b.longest->name);
    EXPECT_EQ(a.longest->bbs, b.longest->bbs);
  }
}

// A file's text with its checksum made right again after an edit, so the edit alone is judged.
std::string resealed(std::string text) {
  // Cuts at the last CRC32, so the text must have a checksum line; a signature line before it is
  // kept and covered by the new sum, but not renewed.
  text.resize(text.rfind("CRC32 "));
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08X", static_cast<unsigned>(crc32(text)));
  return text + "CRC32 " + crc + "\r\n";
}

// Replaces the first occurrence only, so `from` has to be long enough to hit the line that is
// meant. If it does not occur at all, replace throws out_of_range, and a case that no longer fits
// the samples fails instead of passing unchanged.
std::string edited(const std::string& text, const std::string& from, const std::string& to) {
  std::string out = text;
  out.replace(out.find(from), from.size(), to);
  return out;
}

TEST(LeagueFile, ReadsBackWhatItWrites) {
  for (const LeagueFile& file : {sample_scores(), sample_standings()}) {
    const std::string text = write_league_file(file);
    const auto read = read_league_file(text);
    // The message is built only when the assertion fails, so std::get for the fault is not reached
    // when the file was read well.
    ASSERT_TRUE(std::holds_alternative<LeagueFile>(read)) << std::get<FileFault>(read).what;
    expect_same(std::get<LeagueFile>(read), file);
  }
}

// Works on its own copy. In the standings the hand is given the first BBS's address, which is
// listed and so accepted; a score file keeps the default address, as its line carries none.
LeagueFile with_longest(LeagueFile file) {
  file.longest = LongestHand{27, "JOHN Doe",
                             file.kind == FileKind::standings ? file.bbses.front().address : FtnAddress{}};
  return file;
}

// The longest hand is one optional line after the players: a file reads with it and
// without it, and the header before it is untouched.
TEST(LeagueFile, CarriesTheLongestHandOnItsOwnLineOrNot) {
  for (const LeagueFile& file : {sample_scores(), sample_standings()}) {
    const std::string plain = write_league_file(file);
    // Signed as well, so that the LONGEST line is followed by a signature line and must still be
    // found and covered by it.
    const std::string text = write_league_file(with_longest(file), "alpha-s3cret");
    const auto read = read_league_file(text);
    ASSERT_TRUE(std::holds_alternative<LeagueFile>(read)) << std::get<FileFault>(read).what;
    expect_same(std::get<LeagueFile>(read), with_longest(file));
    EXPECT_TRUE(signed_with(text, std::get<LeagueFile>(read), "alpha-s3cret"));
    const auto header = read_league_header(text);
    ASSERT_TRUE(std::holds_alternative<LeagueFile>(header));
    EXPECT_EQ(std::get<LeagueFile>(header).made, file.made);
    EXPECT_FALSE(std::get<LeagueFile>(read_league_file(plain)).longest.has_value());
  }
  const std::string scores = write_league_file(with_longest(sample_scores()));
  // The text around the line is part of the search, to pin its place after the last player and
  // right before the checksum.
  EXPECT_NE(scores.find("PLAYER 3000 01-02-2026 ANN Lee\r\nLONGEST 27 JOHN Doe\r\nCRC32 "), std::string::npos)
      << scores;
  const std::string standings = write_league_file(with_longest(sample_standings()));
  EXPECT_NE(standings.find("ANN Lee\r\nLONGEST 27 21:1/101@fsxnet JOHN Doe\r\nCRC32 "), std::string::npos)
      << standings;
}

// A longest-hand line that is wrong is refused, naming the line and what is wrong.
TEST(LeagueFile, RefusesAMalformedLongestHandNamingTheLine) {
  const std::string scores = write_league_file(with_longest(sample_scores()));
  const std::string standings = write_league_file(with_longest(sample_standings()));
  struct Case {
    std::string text;
    const char* what;
  } cases[] = {
      {resealed(edited(scores, "LONGEST 27", "LONGEST 0")), "line 8: the longest hand's rolls"},
      {resealed(edited(scores, "LONGEST 27", "LONGEST -3")), "line 8: the longest hand's rolls"},
      {resealed(edited(scores, "LONGEST 27", "LONGEST 2.5")), "line 8: the longest hand's rolls"},
      {resealed(edited(scores, "LONGEST 27", "LONGEST 1000000001")), "line 8: the longest hand's rolls"},
      {resealed(edited(scores, "LONGEST 27 JOHN Doe", "LONGEST 27 \x01")),
       "line 8: the longest hand's shooter"},
      {resealed(edited(scores, "JOHN Doe\r\nCRC32", std::string(26, 'J') + "\r\nCRC32")),
       "line 8: the longest hand's shooter"},
      {resealed(edited(scores, "\r\nCRC32", "\r\nLONGEST 3 ANN Lee\r\nCRC32")),
       "line 9: a line that does not belong here"},
      {resealed(edited(scores, "PLAYER 3000", "LONGEST 3 X\r\nPLAYER 3000")),
       "line 8: a line that does not belong here"},
      {resealed(edited(standings, "LONGEST 27 21:1/101@fsxnet", "LONGEST 27 here")),
       "line 8: the longest hand's BBS is no FTN address"},
      {resealed(edited(standings, "LONGEST 27 21:1/101@fsxnet", "LONGEST 27 21:1/109@fsxnet")),
       "line 8: the longest hand's BBS has no BBS line"},
  };
  for (const Case& c : cases) {
    const auto read = read_league_file(c.text);
    ASSERT_TRUE(std::holds_alternative<FileFault>(read)) << c.text;
    EXPECT_EQ(std::get<FileFault>(read).refusal, Refusal::malformed);
    // Only the start is compared, since a message may go on after the part given in the table.
    EXPECT_TRUE(std::get<FileFault>(read).what.starts_with(c.what)) << std::get<FileFault>(read).what;
  }
}

TEST(LeagueFile, IsPlainTextWithTheChecksumLast) {
  const std::string text = write_league_file(sample_scores());
  // The checksum is left out of the literal text and judged by the next expectation.
  EXPECT_EQ(text.substr(0, text.rfind("CRC32 ")),
            "DICEY-LEAGUE SCORES 1\r\n"
            "LEAGUE DICEY High Rollers League\r\n"
            "FROM 21:1/101@fsxnet\r\n"
            "BBS Alpha BBS\r\n"
            "MADE 2026-12-24T18:00:00Z\r\n"
            "PLAYER 12500.5 12-24-2026 JOHN Doe\r\n"
            "PLAYER 3000 01-02-2026 ANN Lee\r\n");
  // Shows that resealed computes the checksum as the writer does. If the two differed, the
  // resealed cases in the other tests would be refused for their checksum and not for their edit.
  EXPECT_EQ(resealed(text), text);
}

// A signed file is the unsigned one with its signature line put before the checksum,
// which covers it too; the signature is true only under the key it was made with and
// only for the bytes it was made over.
TEST(LeagueFile, ASignatureBindsTheContentToTheKey) {
  for (const LeagueFile& file : {sample_scores(), sample_standings()}) {
    const std::string plain = write_league_file(file);
    const std::string text = write_league_file(file, "alpha-s3cret");
    const std::string content = plain.substr(0, plain.rfind("CRC32 "));
    // The signed text must start with the same bytes as the unsigned one, so signing adds a line
    // and alters none.
    ASSERT_EQ(text.substr(0, content.size()), content);
    EXPECT_TRUE(std::regex_match(text.substr(content.size()),
                                 std::regex("HMAC-SHA256 [0-9a-f]{64}\r\nCRC32 [0-9A-F]{8}\r\n")))
        << text;
    // resealed sums up all before the last CRC32, the signature line too, so equality shows that
    // the checksum covers it.
    EXPECT_EQ(resealed(text), text);
    // The key itself must not turn up in the file.
    EXPECT_EQ(text.find("s3cret"), std::string::npos);

    const auto read = read_league_file(text);
    ASSERT_TRUE(std::holds_alternative<LeagueFile>(read)) << std::get<FileFault>(read).what;
    const LeagueFile& got = std::get<LeagueFile>(read);
    expect_same(got, file);
    EXPECT_TRUE(signed_with(text, got, "alpha-s3cret"));
    EXPECT_FALSE(signed_with(text, got, "bravo-s3cret"));
    // An empty key is no wildcard: a signed file does not pass under it.
    EXPECT_FALSE(signed_with(text, got, ""));

    const LeagueFile unsigned_file = std::get<LeagueFile>(read_league_file(plain));
    // Without a signature line the answer is no, even with the key the members share.
    EXPECT_FALSE(signed_with(plain, unsigned_file, "alpha-s3cret"));
    // A forger who changes the content and makes the checksum right again still lacks the key.
    const std::string forged = resealed(edited(text, "JOHN Doe", "MALLORY X"));
    const auto forged_read = read_league_file(forged);
    ASSERT_TRUE(std::holds_alternative<LeagueFile>(forged_read));
    EXPECT_FALSE(signed_with(forged, std::get<LeagueFile>(forged_read), "alpha-s3cret"));
  }
  // A well-known vector (RFC 4231, case 2) shows the digest is HMAC-SHA256 itself.
  EXPECT_EQ(hmac_sha256_hex("Jefe", "what do ya want for nothing?"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(LeagueFile, RefusesDamageAndStrangers) {
  const std::string scores = write_league_file(sample_scores());
  const std::string standings = write_league_file(sample_standings());
  // Cases built without resealed stop at the magic line or the checksum. Nine digits are made by a
  // leading 0, which leaves the stated value right, so the length alone gives it away. 2026 is no
  // multiple of 4, hence no February 29. 1e39 is past the largest float, about 3.4e38, and fails
  // to parse; 1e300 is a good double but beyond 50 such wallets. The signature amid the players
  // has the right shape and only the wrong place. The two lines for one BBS carry different names
  // and totals, as the address alone makes them a repeat.
  struct Case {
    std::string text;
    Refusal refusal;
    const char* why;
  } cases[] = {
      {"", Refusal::not_ours, "empty"},
      {"PK\x03\x04 a zip", Refusal::not_ours, "another kind of file"},
      {edited(scores, "Alpha", "Alpho"), Refusal::bad_checksum, "a byte changed"},
      {scores.substr(0, scores.size() - 2), Refusal::bad_checksum, "the last line end lost"},
      {edited(scores, "CRC32 ", "CRC32 0"), Refusal::bad_checksum, "nine digits"},
      {scores.substr(0, scores.rfind("CRC32 ")), Refusal::bad_checksum, "no checksum line"},
      {resealed(edited(scores, "12500.5", "-12500.5")), Refusal::malformed, "a negative wallet"},
      {resealed(edited(scores, "12500.5", "inf")), Refusal::malformed, "an endless wallet"},
      {resealed(edited(scores, "12500.5", "0")), Refusal::malformed, "a wallet of 0"},
      {resealed(edited(scores, "12-24-2026", "24.12.2026")), Refusal::malformed, "a foreign date"},
      {resealed(edited(scores, " JOHN Doe", " \x01\x02")), Refusal::malformed, "a name of control codes"},
      {resealed(edited(scores, "JOHN Doe", std::string(26, 'J'))), Refusal::malformed, "a long name"},
      {resealed(edited(scores, "FROM 21:1/101@fsxnet", "FROM ../../etc")), Refusal::malformed, "no address"},
      {resealed(edited(scores, "MADE 2026-12-24T18:00:00Z", "MADE yesterday")), Refusal::malformed,
       "no time"},
      {resealed(edited(scores, "T18:00:00Z", "T99:99:99Z")), Refusal::malformed, "an hour past 23"},
      {resealed(edited(scores, "2026-12-24T", "2026-13-01T")), Refusal::malformed, "a 13th month"},
      {resealed(edited(scores, "2026-12-24T", "2026-02-29T")), Refusal::malformed, "no leap year"},
      {resealed(edited(scores, "BBS Alpha BBS\r\n", "")), Refusal::malformed, "no BBS line"},
      {resealed(edited(scores, "PLAYER 3000", "PLAYOR 3000")), Refusal::malformed, "a stray line"},
      {resealed(edited(standings, "01-02-2026 21:1/101@fsxnet", "01-02-2026 21:1/109@fsxnet")),
       Refusal::malformed, "a player of no listed BBS"},
      {resealed(edited(scores, "CRC32 ", "HMAC-SHA256 " + std::string(63, 'a') + "\r\nCRC32 ")),
       Refusal::malformed, "a short signature"},
      {resealed(edited(scores, "CRC32 ", "HMAC-SHA256 " + std::string(64, 'A') + "\r\nCRC32 ")),
       Refusal::malformed, "a signature in capitals"},
      {resealed(edited(scores, "PLAYER 3000", "HMAC-SHA256 " + std::string(64, 'a') + "\r\nPLAYER 3000")),
       Refusal::malformed, "a signature amid the players"},
      {resealed(edited(standings, "BBS 21:1/101@fsxnet 15500.5 Alpha BBS\r\n",
                       "BBS 21:1/101@fsxnet 1 A\r\nBBS 21:1/101@fsxnet 2 B\r\n")),
       Refusal::malformed, "a BBS twice"},
      {resealed(edited(standings, " 15500.5 Alpha", " 1e300 Alpha")), Refusal::malformed,
       "a total no sum of wallets reaches"},
      {resealed(edited(scores, "12500.5", "1e39")), Refusal::malformed, "a wallet past a single"},
  };
  for (const Case& c : cases) {
    const auto read = read_league_file(c.text);
    // Must stop the test here, because std::get below would throw on a file that was accepted.
    ASSERT_TRUE(std::holds_alternative<FileFault>(read)) << c.why;
    EXPECT_EQ(std::get<FileFault>(read).refusal, c.refusal)
        << c.why << ": " << std::get<FileFault>(read).what;
  }
}

// The header alone says what a file is, from its first bytes; one cut short of its
// MADE line says nothing.
TEST(LeagueFile, ItsHeaderReadsFromItsFirstBytes) {
  for (const LeagueFile& file : {sample_scores(), sample_standings()}) {
    const std::string text = write_league_file(file);
    // MADE and its blank are 5 bytes, the time 20 and the CR LF 2, so 27 bytes end exactly after
    // the header's last line. The shorter cut further down, 20 bytes, stops inside the time; the
    // line then has no end, is dropped, and MADE counts as missing.
    const auto read = read_league_header(text.substr(0, text.find("MADE ") + 27));
    ASSERT_TRUE(std::holds_alternative<LeagueFile>(read)) << std::get<FileFault>(read).what;
    const LeagueFile& header = std::get<LeagueFile>(read);
    EXPECT_EQ(header.kind, file.kind);
    EXPECT_EQ(header.league, file.league);
    EXPECT_EQ(header.from, file.from);
    // In the standings both sides are empty: the BBS lines come after MADE and are no part of the
    // header.
    EXPECT_EQ(header.bbs, file.bbs);
    EXPECT_EQ(header.made, file.made);
    EXPECT_TRUE(
        std::holds_alternative<FileFault>(read_league_header(text.substr(0, text.find("MADE ") + 20))));
  }
  EXPECT_EQ(std::get<FileFault>(read_league_header("PK\x03\x04")).refusal, Refusal::not_ours);
}

// The sysop is told the line that is wrong, counting the first line as 1.
TEST(LeagueFile, NamesTheLineAtFault) {
  const std::string scores = write_league_file(sample_scores());
  const std::string standings = write_league_file(sample_standings());
  struct Case {
    std::string text;
    const char* line;
  } cases[] = {
      {resealed(edited(scores, "PLAYER 12500.5", "PLAYER x")), "line 6: "},
      {resealed(edited(scores, "01-02-2026", "1-2-2026")), "line 7: "},
      {resealed(edited(scores, "\r\nLEAGUE ", "\r\nLEEGUE ")), "line 2: "},
      {resealed(edited(scores, "FROM 21:1/101@fsxnet", "FROM x")), "line 3: "},
      {resealed(edited(scores, "PLAYER 3000", "PLAYOR 3000")), "line 7: "},
      {resealed(edited(standings, " 15500.5 ", " y ")), "line 5: "},
      {resealed(edited(scores, "CRC32 ", "HMAC-SHA256 x\r\nCRC32 ")), "line 8: "},
  };
  for (const Case& c : cases) {
    const auto read = read_league_file(c.text);
    ASSERT_TRUE(std::holds_alternative<FileFault>(read)) << c.text;
    EXPECT_TRUE(std::get<FileFault>(read).what.starts_with(c.line)) << std::get<FileFault>(read).what;
  }
}

TEST(LeagueFile, TakesEveryTimeTheClockCanShow) {
  // The edges that valid_made must let through: a leap day in a year divisible by 4 and in one
  // divisible by 400, the last second of a day and the first, and the 31st of a month that has
  // one.
  for (const char* made : {"2028-02-29T23:59:59Z", "2000-02-29T00:00:00Z", "2026-01-31T12:00:00Z"}) {
    LeagueFile file = sample_scores();
    file.made = made;
    EXPECT_TRUE(std::holds_alternative<LeagueFile>(read_league_file(write_league_file(file)))) << made;
  }
}

TEST(LeagueFile, BoundsWhatAFileCanMakeItHold) {
  LeagueFile many = sample_scores();
  // One player more than the limit. The lines are all alike, which the reader allows, so the count
  // alone can be the reason for refusal.
  many.players.assign(max_players + 1, PlayerLine{1, "12-24-2026", "X", {}});
  EXPECT_TRUE(std::holds_alternative<FileFault>(read_league_file(write_league_file(many))));
  // Cut back to exactly max_players, the file must be accepted: the limit itself is still allowed.
  many.players.resize(max_players);
  EXPECT_TRUE(std::holds_alternative<LeagueFile>(read_league_file(write_league_file(many))));
}

}  // namespace
}  // namespace league
