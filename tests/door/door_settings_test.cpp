// dicey.ini as the sysop writes it: what each line sets, and the line and the words of
// every fault.
#include "door/door_settings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/temp_dir.h"

namespace {

using door::CarrierSaves;
using door::DoorSettings;
using door::SettingsFault;

// A comment, a blank line and a section with no keys are all valid, so nothing here can raise a
// fault. The max_stake of 500 below is also the limit that the refused case with min_stake = 501
// runs into.
TEST(DoorSettings, AnEmptyFileKeepsEveryDefault) {
  const auto parsed = door::parse_door_settings("; nothing set\n\n[table]\n");
  ASSERT_TRUE(std::holds_alternative<DoorSettings>(parsed));
  const DoorSettings& s = std::get<DoorSettings>(parsed);
  EXPECT_EQ(s.start_wallet, 3000);
  EXPECT_EQ(s.min_stake, 5);
  EXPECT_EQ(s.max_stake, 500);
  EXPECT_EQ(s.odds_multiple, 1);
  EXPECT_EQ(s.inactivity_minutes, 5);
  EXPECT_EQ(s.on_loss, CarrierSaves::nothing);
  // With no daily key given no daily limit is in force, so the file needs no [history] section to
  // be accepted.
  EXPECT_FALSE(s.daily_limits());
}

TEST(DoorSettings, EveryKeyIsReadWithCommentsCaseAndBlanks) {
  // One text mixes the forms a file may take: a UTF-8 byte order mark before the first comment,
  // CRLF and then LF line ends, both comment signs, a comment after a value, capitals in section
  // and key names, and stray blanks. The mark's three bytes lie above ASCII and pass at the start
  // of the file, while such a byte inside a value is refused further down.
  const auto parsed = door::parse_door_settings(
      "\xEF\xBB\xBF# the house\r\n"
      "[Table]\r\n"
      "start_wallet = 0\r\n"
      "MIN_STAKE=1 ; a dollar\r\n"
      "  max_stake =  32767\r\n"
      "odds_multiple = 3\r\n"
      "[visit]\n"
      "inactivity_minutes = 60\n"
      "daily_visits = 0\ndaily_minutes = 0\ndaily_loss = 0\n"
      "[carrier]\n"
      "on_loss = Losses\n"
      "[history]\n"
      "record = off\nsealed_dice = OFF\n");
  // GoogleTest evaluates the streamed message only when the check fails. On success the variant
  // holds no SettingsFault, and std::get would throw.
  ASSERT_TRUE(std::holds_alternative<DoorSettings>(parsed)) << std::get<SettingsFault>(parsed).what;
  const DoorSettings& s = std::get<DoorSettings>(parsed);
  // The numbers sit on the edges of their ranges: 0 is the least wallet, 1 the least stake, 32767
  // the greatest stake and 60 the longest inactivity. One step beyond the stake's edges, 0 or
  // 32768, is a fault.
  EXPECT_EQ(s.start_wallet, 0);
  EXPECT_EQ(s.min_stake, 1);
  EXPECT_EQ(s.max_stake, 32767);
  EXPECT_EQ(s.odds_multiple, 3);
  EXPECT_EQ(s.inactivity_minutes, 60);
  // The words given as values ignore case too: the file says Losses.
  EXPECT_EQ(s.on_loss, CarrierSaves::losses);
  // Switching the record off is accepted here because all three daily limits are 0. A daily limit
  // above 0 would make the same switch a fault.
  EXPECT_FALSE(s.record_history);
  EXPECT_FALSE(s.sealed_dice);
}

TEST(DoorSettings, TheHistoryAndTheSealedDiceAreSwitchedOn) {
  const auto parsed = door::parse_door_settings("[history]\nrecord = On\nsealed_dice = on\n");
  ASSERT_TRUE(std::holds_alternative<DoorSettings>(parsed)) << std::get<SettingsFault>(parsed).what;
  EXPECT_TRUE(std::get<DoorSettings>(parsed).record_history);
  EXPECT_TRUE(std::get<DoorSettings>(parsed).sealed_dice);
  // The summary writes the switches in its own lower case, so the On of the file comes back as on.
  EXPECT_NE(
      door::settings_summary(std::get<DoorSettings>(parsed)).find("[history] record on, sealed_dice on\n"),
      std::string::npos);
}

// A refused file and the exact fault expected for it. The text must hold a single fault, or the
// case would depend on which one the parser meets first.
struct BadFile {
  const char* what;
  const char* text;
  int line;
  const char* words;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadFile. Without it a failing case would be shown as raw bytes.
void PrintTo(const BadFile& c, std::ostream* os) {
  *os << c.what;
}

class BadSettings : public testing::TestWithParam<BadFile> {};

TEST_P(BadSettings, AreRefusedNamingTheLineAndWhatIsWrong) {
  const BadFile& c = GetParam();
  const auto parsed = door::parse_door_settings(c.text);
  // Stops the case when the text was wrongly accepted, before std::get below would throw.
  ASSERT_TRUE(std::holds_alternative<SettingsFault>(parsed));
  const SettingsFault& fault = std::get<SettingsFault>(parsed);
  EXPECT_EQ(fault.line, c.line);
  EXPECT_EQ(fault.what, c.words);
}

INSTANTIATE_TEST_SUITE_P(
    DoorSettings, BadSettings,
    testing::Values(
        BadFile{"a key before any section", "start_wallet = 10\n", 1,
                "key start_wallet stands before any section"},
        BadFile{"an unknown section", "[table]\n[casino]\n", 2, "unknown section [casino]"},
        BadFile{"an unknown key", "[visit]\nmin_stake = 5\n", 2, "unknown key min_stake in [visit]"},
        BadFile{"a section without its ]", "[table\n", 1, "a section name lacks its closing ]"},
        BadFile{"a line without =", "[table]\nmin_stake 5\n", 2, "a line without key = value"},
        BadFile{"a key given twice", "[table]\nmin_stake=5\n\nmin_stake=6\n", 4,
                "min_stake is given again (first on line 2)"},
        BadFile{"an empty value", "[table]\nmax_stake =\n", 2, "max_stake has no value"},
        BadFile{"a negative wallet", "[table]\nstart_wallet = -1\n", 2,
                "start_wallet is no whole number of 0 to 16777216: -1"},
        BadFile{"a wallet beyond whole singles", "[table]\nstart_wallet = 16777217\n", 2,
                "start_wallet is 16777217; it is 0 to 16777216"},
        BadFile{"a fraction", "[table]\nstart_wallet = 2.5\n", 2,
                "start_wallet is no whole number of 0 to 16777216: 2.5"},
        BadFile{"a stake of 0", "[table]\nmin_stake = 0\n", 2, "min_stake is 0; it is 1 to 32767"},
        BadFile{"a stake beyond 16 bits", "[table]\nmax_stake = 32768\n", 2,
                "max_stake is 32768; it is 1 to 32767"},
        BadFile{"min above max", "[table]\nmax_stake = 100\nmin_stake = 200\n", 3,
                "min_stake (200) is above max_stake (100)"},
        BadFile{"min above the default max", "[table]\nmin_stake = 501\n", 2,
                "min_stake (501) is above max_stake (500)"},
        BadFile{"no free odds", "[table]\nodds_multiple = 0\n", 2, "odds_multiple is 0; it is 1 to 100"},
        BadFile{"no inactivity limit", "[visit]\ninactivity_minutes = 0\n", 2,
                "inactivity_minutes is 0; it is 1 to 60"},
        BadFile{"a daily limit without the history", "[visit]\ndaily_visits = 3\n", 2,
                "daily_visits needs [history] record = on, which keeps the day's counts"},
        BadFile{"the first daily limit with the history off",
                "[visit]\ndaily_visits = 0\ndaily_loss = 200\ndaily_minutes = 30\n[history]\nrecord = off\n",
                3, "daily_loss needs [history] record = on, which keeps the day's counts"},
        BadFile{"a daily loss that is no number", "[history]\nrecord = on\n[visit]\ndaily_loss = lots\n", 4,
                "daily_loss is no whole number of 0 to 16777216: lots"},
        BadFile{"more minutes than a day has", "[visit]\ndaily_minutes = 1441\n", 2,
                "daily_minutes is 1441; it is 0 to 1440"},
        BadFile{"a negative visit count", "[visit]\ndaily_visits = -1\n", 2,
                "daily_visits is no whole number of 0 to 9999: -1"},
        BadFile{"another carrier word", "[carrier]\non_loss = everything\n", 2,
                "on_loss is nothing or losses, not everything"},
        BadFile{"the record as 1", "[history]\nrecord = 1\n", 2, "record is on or off, not 1"},
        BadFile{"sealed dice as yes", "[history]\nsealed_dice = yes\n", 2,
                "sealed_dice is on or off, not yes"},
        BadFile{"a control code", "[carrier]\non_loss = no\x1b[2Jthing\n", 2,
                "a byte that is no printable ASCII"},
        BadFile{"a byte above ASCII", "[table]\nmin_stake = \xe9\n", 2,
                "a byte that is no printable ASCII"}));

TEST(DoorSettings, TheDailyLimitsAreReadWithTheHistoryOn) {
  // The history's switch may stand after the limits it serves.
  const auto parsed = door::parse_door_settings(
      "[visit]\ndaily_visits = 3\ndaily_minutes = 45\ndaily_loss = 500\n[history]\nrecord = on\n");
  ASSERT_TRUE(std::holds_alternative<DoorSettings>(parsed)) << std::get<SettingsFault>(parsed).what;
  const DoorSettings& s = std::get<DoorSettings>(parsed);
  EXPECT_EQ(s.daily_visits, 3);
  EXPECT_EQ(s.daily_minutes, 45);
  EXPECT_EQ(s.daily_loss, 500);
  EXPECT_TRUE(s.daily_limits());
  // The summary gathers the section on one line in a fixed order, with the default inactivity
  // limit included although the file never set it.
  EXPECT_NE(door::settings_summary(s).find(
                "[visit] inactivity_minutes 5, daily_visits 3, daily_minutes 45, daily_loss 500\n"),
            std::string::npos);
  // A daily value of 0 means no limit, so it is accepted without the history, where daily_visits =
  // 3 is refused. If it were refused, std::get would throw and fail the test.
  EXPECT_FALSE(std::get<DoorSettings>(door::parse_door_settings("[visit]\ndaily_loss = 0\n")).daily_limits());
}

TEST(DoorSettings, AFileIsReadOrItsFaultNamesTheFileAndTheLine) {
  const fakes::TempDir dir;
  // A missing file is no fault: loading gives the defaults, such as the max_stake of 500.
  const auto absent = door::load_door_settings(dir.file("dicey.ini"));
  ASSERT_TRUE(std::holds_alternative<DoorSettings>(absent));
  EXPECT_EQ(std::get<DoorSettings>(absent).max_stake, 500);

  dir.write("dicey.ini", "[table]\nmax_stake = 50\n");
  const auto good = door::load_door_settings(dir.file("dicey.ini"));
  ASSERT_TRUE(std::holds_alternative<DoorSettings>(good));
  EXPECT_EQ(std::get<DoorSettings>(good).max_stake, 50);

  dir.write("dicey.ini", "[table]\n\nmax_stake = none\n");
  const auto bad = door::load_door_settings(dir.file("dicey.ini"));
  // Loading turns a fault into one finished string with path and line number, where parsing alone
  // gives a SettingsFault with the two parts apart.
  ASSERT_TRUE(std::holds_alternative<std::string>(bad));
  EXPECT_EQ(std::get<std::string>(bad),
            dir.file("dicey.ini") + " line 3: max_stake is no whole number of 1 to 32767: none");

  // As text this would be one long valid comment line, so only its size, 70000 bytes against the
  // limit of 65536, can get it refused. The message therefore names the file but no line.
  dir.write("dicey.ini", std::string(70000, ';'));
  const auto huge = door::load_door_settings(dir.file("dicey.ini"));
  ASSERT_TRUE(std::holds_alternative<std::string>(huge));
  EXPECT_EQ(std::get<std::string>(huge),
            dir.file("dicey.ini") + ": is larger than 65536 bytes, which no settings file is");
}

}  // namespace
