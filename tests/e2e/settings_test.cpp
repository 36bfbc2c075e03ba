// The real door with a dicey.ini in its home: each setting changes the visit as the
// sysop asked, and a bad file stops the door before it sends the caller a byte, with
// the file, the line and the fault on its standard error.
#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "e2e/door_process.h"
#include "e2e/launched_door.h"
#include "platform/os/unique_fd.h"

namespace {

// The door's main question. Reading up to it means the door has dealt with all earlier keys and
// waits for the next, so tests use it to keep in step.
const std::string prompt = "Select Bet  or  (?)  > ";
const std::string odds_question = "Do you want a [FREE-ODDS] bet  Y/N  >";
const std::vector<std::string> remote_caller{"--speed", "2400", "--name", "JANE ROE", "--first", "JANE"};
// The path is fixed to one x86-64 Linux layout. Where the library is not there, the inactivity
// test skips instead of failing.
const char* const libfaketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

// A plain, case-sensitive search. Colour sequences count as text, so words that span a colour
// change must carry the escape codes too, as the wallet line below does.
bool says(const std::string& text, const std::string& words) {
  return text.find(words) != std::string::npos;
}

// One door in its own home with a caller on a socket pair. The home exists as soon as the fixture
// does, so a test can put files there, such as an account, before start() runs the door. A caller
// of -1 means no descriptor is open, and a test that closes it early must set it back to -1, or
// TearDown closes the number a second time.
struct SettingsVisit : ::testing::Test {
  e2e::DoorProcess door{remote_caller};
  int caller = -1;
  // Writes dicey.ini first, since the door reads it as it starts, then hands one end of the pair
  // to the door. The test's own copy of that end is closed afterwards: while it stayed open, the
  // caller would not see the line close when the door exits. ASSERT_ macros return without a
  // value, so the function has to be void.
  void start(const std::string& settings, const std::vector<std::string>& env = {}) {
    door.dir().write("dicey.ini", settings);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    caller = pair[0];
    door.start(pair[1], "fd:3", env);
    ::close(pair[1]);
  }
  void TearDown() override {
    if (caller >= 0) ::close(caller);
  }
  // Reads until one of two markers has come (or the line closes, or 10 s pass); which
  // one is told by `first`.
  std::string read_until_either(const std::string& a, const std::string& b, bool& first) {
    std::string data;
    // Both markers are sought in everything gathered so far, so one that arrives split over two
    // reads is still found.
    while (!says(data, a) && !says(data, b)) {
      pollfd p{caller, POLLIN, 0};
      // The ten seconds apply to each wait, not to the whole call: a door that keeps sending keeps
      // the loop going until a marker comes.
      if (::poll(&p, 1, 10000) <= 0) break;
      char buf[4096];
      const ssize_t n = ::read(caller, buf, sizeof buf);
      if (n <= 0) break;
      data.append(buf, static_cast<std::size_t>(n));
    }
    // When neither marker came, `first` is false, just as when only b came. When both are in the
    // data, a wins whatever their order.
    first = says(data, a);
    return data;
  }
  // The wallet is a little-endian four-byte single after a name field of 25 bytes: 1234 is
  // 0x449A4000, kept as 00 40 9A 44. substr throws if the file holds fewer than 25 bytes.
  std::string wallet_bytes() const { return door.dir().read("PLAYERS.DAT").substr(25, 4); }
};

TEST_F(SettingsVisit, TheTableTakesTheStakesStartWalletAndOddsMultipleOfTheFile) {
  start(
      "[table]\n"
      "start_wallet = 1000\n"
      "min_stake = 10\n"
      "max_stake = 200\n"
      "odds_multiple = 2\n");
  EXPECT_TRUE(says(door.read_until(caller, prompt), "In Your Wallet  > $\x1b[1;31;40m1000\r\n"));
  door.send(caller, "d\r");
  door.read_until(caller, "Amount  $");
  // 7 is under the minimum of 10 and 201 is over the maximum of 200. Each is refused and the
  // amount asked for again with nothing taken, so the 10 that follows leaves 1000 - 10 = 990.
  door.send(caller, "7\r");
  EXPECT_TRUE(
      says(door.read_until(caller, "Amount  $"), "Comon' you cheap skate !  Bet at least 10 bucks.\r\n"));
  door.send(caller, "201\r");
  EXPECT_TRUE(
      says(door.read_until(caller, "Amount  $"), "Sorry, I can't cover a $201 bet.  $200.00 Max.\r\n"));
  door.send(caller, "10\r");
  EXPECT_TRUE(says(door.read_until(caller, prompt), "990\r\n"));

  // The pass line stays through naturals and craps until a come-out sets a point.
  bool offered = false;
  // A come-out sets no point on 2, 3, 7, 11 or 12, which is 12 of the 36 throws. With fair dice, a
  // hundred of those in a row is out of the question, so the bound only stops a door that never
  // offers the odds.
  for (int come_out = 0; come_out < 100 && !offered; ++come_out) {
    door.send(caller, "t\r");
    read_until_either(odds_question, prompt, offered);
  }
  ASSERT_TRUE(offered);
  door.send(caller, "y\r");
  // The most allowed is the line bet times the multiple: 10 x 2 = 20. The answer 21 is one over
  // it, though far below max_stake, and the refusal still quotes the table's $200.
  EXPECT_TRUE(says(door.read_until(caller, "]  >"), "How much [1- 20]  >"));
  door.send(caller, "21\r");
  EXPECT_TRUE(says(door.read_until(caller, "]  >"), "Sorry, I can't cover a $21 bet.  $200.00 Max.\r\n"));
  door.send(caller, "20\r");
  door.read_until(caller, prompt);
  door.send(caller, "s\r");
  EXPECT_TRUE(says(door.read_until(caller, prompt), "$20"));
}

// A wallet of 9 cannot cover a stake of 10 and nothing is on the table, so the visit ends without
// a key from the caller. The 9 is still saved, and the log gives the reason.
TEST_F(SettingsVisit, AWalletBelowTheMinimumStakeEndsTheVisit) {
  start("[table]\nstart_wallet = 9\nmin_stake = 10\n");
  EXPECT_TRUE(says(door.read_until(caller, "table..."), "Yur outa CASH !   Return ASAP !!!\r\n"));
  ASSERT_TRUE(door.drain_until_exit(caller));
  EXPECT_TRUE(says(door.dir().read("DICEY.LOG"), " out of cash\r\n"));
  EXPECT_EQ(wallet_bytes(), std::string("\x00\x00\x10\x41", 4));  // 9
}

// The shipped screens, the opening, the help's first two pages and the information, as
// a caller of this house reads them.
struct HelpCase {
  const char* what;
  const char* settings;  // nullptr: no dicey.ini
  std::vector<std::string> lines;
};

// googletest finds this by the argument's type and prints the case's name in its reports instead
// of the raw bytes of the struct.
void PrintTo(const HelpCase& c, std::ostream* os) {
  *os << c.what;
}

class TheHelpScreen : public testing::TestWithParam<HelpCase> {};

// Walks the screens with the keys a caller would use: ? opens the help, a bare Enter at More goes
// on to the second page, n declines the next, and o asks for the information. All the text is
// gathered first, so a line may stand on any of those screens.
TEST_P(TheHelpScreen, SpeaksOfTheHousesLimits) {
  const HelpCase& c = GetParam();
  e2e::DoorProcess door{remote_caller};
  if (c.settings != nullptr) door.dir().write("dicey.ini", c.settings);
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  // Declared after the door, so it is destroyed before it, also when an ASSERT_ leaves the test
  // early.
  platform::UniqueFd caller(pair[0]);
  door.start(pair[1]);
  ::close(pair[1]);
  std::string shown = door.read_until(caller.get(), prompt);
  door.send(caller.get(), "?\r");
  shown += door.read_until(caller.get(), "More  Y/N  ? ");
  door.send(caller.get(), "\r");
  shown += door.read_until(caller.get(), "More  Y/N  ? ");
  door.send(caller.get(), "n\r");
  shown += door.read_until(caller.get(), prompt);
  door.send(caller.get(), "o\r");
  shown += door.read_until(caller.get(), prompt);
  // The added CR LF ties each expected text to the end of its line, so words trailing after it
  // would fail the case.
  for (const std::string& line : c.lines) EXPECT_TRUE(says(shown, line + "\r\n")) << line << " in " << shown;
}

// The two cases expect the same five lines with different limits. The wording changes as well as
// the numbers: a multiple of 1 reads "up to the line" and 3 reads "up to 3 times the line", while
// a single minute is written "one minute".
INSTANTIATE_TEST_SUITE_P(
    Settings, TheHelpScreen,
    testing::Values(
        HelpCase{"without dicey.ini, as it always read",
                 nullptr,
                 {"  * Every bet is $5 to $500 in whole dollars, never more than your wallet.",
                  "    At  Amount $  an empty answer or 0 places no bet.  You need $5 to bet.",
                  "    roll sets a point you are offered FREE ODDS behind it: $1 up to the line",
                  "  * Less than $5 and nothing on the table ends the game for this visit.",
                  "  * No key for five minutes and the door sends you back to the BBS.  Your"}},
        HelpCase{"with the house's own limits",
                 "[table]\nmin_stake = 10\nmax_stake = 2000\nodds_multiple = 3\n"
                 "[visit]\ninactivity_minutes = 1\n",
                 {"  * Every bet is $10 to $2000 in whole dollars, never more than your wallet.",
                  "    At  Amount $  an empty answer or 0 places no bet.  You need $10 to bet.",
                  "    roll sets a point you are offered FREE ODDS behind it: $1 up to 3 times the line",
                  "  * Less than $10 and nothing on the table ends the game for this visit.",
                  "  * No key for one minute and the door sends you back to the BBS.  Your"}}));

TEST_F(SettingsVisit, ALostCarrierSavesALosingWalletWhenTheFileSaysSo) {
  start("[carrier]\non_loss = losses\n");
  door.read_until(caller, prompt);
  door.send(caller, "d\r10\r");
  // The hang-up must come after the bet is taken. Waiting for 2990 and then for the next prompt
  // makes sure that the $10 is on the table when the line closes.
  door.read_until(caller, "2990");
  door.read_until(caller, prompt);
  ::close(caller);
  caller = -1;
  ASSERT_TRUE(door.wait_exit(5));
  EXPECT_EQ(door.exit_status(), 0);
  // Without the setting, a hang-up at this point leaves 3000 in the account. With losses, the
  // lower wallet is written to the account, the score file and the log, and the door still exits
  // with 0.
  EXPECT_EQ(wallet_bytes(), std::string("\x00\xe0\x3a\x45", 4));  // 2990: the stake is lost
  EXPECT_TRUE(says(door.dir().read("hicard.scr"), "2990"));
  const std::string log = door.dir().read("DICEY.LOG");
  EXPECT_TRUE(says(log, std::string(9, ' ') + "3000" + std::string(10, ' ') + "2990 carrier\r\n")) << log;
  EXPECT_FALSE(door.dir().exists("DOORPCH.ERR"));
}

TEST_F(SettingsVisit, ACallerIsDroppedAfterTheFilesInactivityMinutes) {
  if (!std::filesystem::exists(libfaketime)) GTEST_SKIP() << libfaketime << " is not installed";
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "libfaketime cannot be preloaded ahead of the address sanitizer";
#endif
  // The file has to exist before the door starts, because the library takes its offset from there.
  // The +0 lets the visit begin on the true time.
  const std::string offset_file = door.dir().file("faketime.rc");
  std::ofstream(offset_file) << "+0\n";
  // FAKETIME_NO_CACHE makes the library read the offset file again on each call, so the later
  // change reaches a door that is already running.
  start("[visit]\ninactivity_minutes = 1\n",
        {std::string("LD_PRELOAD=") + libfaketime, "FAKETIME_TIMESTAMP_FILE=" + offset_file,
         "FAKETIME_NO_CACHE=1"});
  door.read_until(caller, prompt);
  // Past one minute, well short of the five without the file.
  std::ofstream(offset_file) << "+100\n";
  // The 60 seconds are real time, a generous limit for the door to notice the jump. The expected
  // message also shows the singular, "one minute".
  const std::string rest = door.read_until(caller, "table...", 60);
  EXPECT_TRUE(says(rest, "Keyboard timeout after one minute . . .\r\n")) << rest;
  ASSERT_TRUE(door.drain_until_exit(caller, 30));
  EXPECT_TRUE(says(door.dir().read("DICEY.LOG"), " inactivity\r\n"));
}

// Seconds since the local midnight, to keep two visits on one calendar day.
int seconds_of_day() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

// A daily limit reached by the day's earlier visits, as DICEY.DB holds them after the
// first real visit and what `earlier` makes of it.
struct DayLimit {
  const char* what;
  const char* setting;
  const char* earlier;  // SQL run on the first visit's row, or ""
  const char* told;
};

void PrintTo(const DayLimit& c, std::ostream* os) {
  *os << c.what;
}

// SettingsVisit is already a googletest Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
struct TheDaysLimit : SettingsVisit, testing::WithParamInterface<DayLimit> {};

void run_sql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  // An UPDATE that matches no row also returns SQLITE_OK. The count of one proves that the first
  // visit was recorded and that it is the only one in the database.
  EXPECT_EQ(sqlite3_changes(db), 1);
  sqlite3_close(db);
}

// Plays one real visit, alters its record where the case asks for it, then starts the same door
// again in the same home. The second visit meets the same dicey.ini, account and history, and must
// be turned away before the first prompt with the wallet as it was.
TEST_P(TheDaysLimit, ReachedTellsTheCallerAndLeavesWithTheWalletUntouched) {
  const DayLimit& c = GetParam();
  // Both visits have to fall on one date for the limit to count the first. After 86400 - 120 =
  // 86280 seconds, which is 23:58, the test skips.
  if (seconds_of_day() > 86400 - 120) GTEST_SKIP() << "the day ends before both visits would";
  // JANE Roe comes with $1234; her first visit today is the day's one.
  door.dir().write("PLAYERS.DAT", std::string("JANE Roe") + std::string(17, ' ') +
                                      std::string("\x00\x40\x9a\x44", 4) + "01-02-1996      ");
  // The case's setting is appended under [visit], so it must be a key of that section. The history
  // is on because the daily limits take their counts from it.
  start(std::string("[history]\nrecord = on\n[visit]\n") + c.setting + "\n");
  door.read_until(caller, prompt);
  door.send(caller, "q\r");
  // The database is edited only after the first door has exited, so the two are not at work on it
  // together.
  ASSERT_TRUE(door.drain_until_exit(caller));
  ::close(caller);
  caller = -1;
  const std::string wallet = wallet_bytes();
  EXPECT_EQ(wallet, std::string("\x00\x40\x9a\x44", 4));
  if (*c.earlier != '\0') run_sql(door.dir().file("DICEY.DB"), c.earlier);

  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  caller = pair[0];
  door.start(pair[1]);
  ::close(pair[1]);
  // Keys for a bet, which nobody reads.
  door.send(caller, "c\r10\rt\r");
  const std::string sent = door.read_until(caller, "\x04never");  // until the line closes
  ASSERT_TRUE(door.wait_exit());
  EXPECT_EQ(door.exit_status(), 0);
  EXPECT_TRUE(says(
      sent, std::string("You have reached today's limit of ") + c.told + ". Please come back tomorrow.\r\n"))
      << sent;
  EXPECT_FALSE(says(sent, prompt)) << sent;
  EXPECT_TRUE(says(sent, "Leaving The DICEY table...")) << sent;
  EXPECT_EQ(wallet_bytes(), wallet);
  const std::string log = door.dir().read("DICEY.LOG");
  EXPECT_TRUE(says(log, std::string(9, ' ') + "1234" + std::string(10, ' ') + "1234 quit\r\n")) << log;
  EXPECT_TRUE(says(log, std::string(9, ' ') + "1234" + std::string(10, ' ') + "1234 daily limit\r\n")) << log;
  EXPECT_FALSE(says(log, "DICEY.DB")) << log;
  EXPECT_FALSE(door.dir().exists("DOORPCH.ERR"));
}

// Each case brings the day exactly to its limit, not past it: one visit of 1, 30 minutes of 30,
// and 1334 - 1234 = 100 dollars of 100. The first needs no SQL, since the real visit already
// counts.
INSTANTIATE_TEST_SUITE_P(
    Limits, TheDaysLimit,
    testing::Values(DayLimit{"visits", "daily_visits = 1", "", "1 visit"},
                    // The first visit made to have lasted the day's half hour.
                    DayLimit{"minutes", "daily_minutes = 30",
                             "UPDATE visits SET ended = datetime(started, '+30 minutes')",
                             "30 minutes at the table"},
                    // The first visit made to have begun $100 richer.
                    DayLimit{"loss", "daily_loss = 100",
                             "UPDATE visits SET wallet_start = wallet_start + 100", "$100 lost"}));

struct BadSetting {
  const char* what;
  const char* text;
  const char* fault;
};

void PrintTo(const BadSetting& c, std::ostream* os) {
  *os << c.what;
}

class ABadSettingsFile : public testing::TestWithParam<BadSetting> {};

TEST_P(ABadSettingsFile, StopsTheDoorBeforeItSendsAByte) {
  const BadSetting& c = GetParam();
  e2e::DoorProcess door{remote_caller};
  door.dir().write("dicey.ini", c.text);
  // Must come before start(), or there is nothing for stderr_text() to give back.
  door.capture_stderr();
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  door.start(pair[1]);
  ::close(pair[1]);
  const std::string sent = door.read_until(pair[0], "\x04never");  // until the line closes
  ::close(pair[0]);
  ASSERT_TRUE(door.wait_exit());
  EXPECT_EQ(sent, "");
  // The process exits with 1 while the log records failure 255, so the two numbers are checked
  // apart. That PLAYERS.DAT is absent shows the door stopped before it made an account file.
  EXPECT_EQ(door.exit_status(), 1);
  const std::string errors = door.stderr_text();
  EXPECT_TRUE(says(errors, "/dicey.ini line 2: " + std::string(c.fault))) << errors;
  EXPECT_FALSE(door.dir().exists("PLAYERS.DAT"));
  EXPECT_TRUE(says(door.dir().read("DICEY.LOG"), " failure 255\r\n")) << door.dir().read("DICEY.LOG");
}

// Two wordings are covered. Text that is not plain digits, such as x or -5, is "no whole number",
// while a number outside the range is quoted with its limits. Several cases sit right at an edge:
// 1441 is one over 1440, 16777217 one over 16777216, and 0 one under the least stake of 1.
INSTANTIATE_TEST_SUITE_P(
    Settings, ABadSettingsFile,
    testing::Values(
        BadSetting{"start wallet", "[table]\nstart_wallet = -5\n",
                   "start_wallet is no whole number of 0 to 16777216: -5"},
        BadSetting{"min stake", "[table]\nmin_stake = 0\n", "min_stake is 0; it is 1 to 32767"},
        BadSetting{"max stake", "[table]\nmax_stake = 40000\n", "max_stake is 40000; it is 1 to 32767"},
        BadSetting{"odds multiple", "[table]\nodds_multiple = x\n",
                   "odds_multiple is no whole number of 1 to 100: x"},
        BadSetting{"inactivity", "[visit]\ninactivity_minutes = 0\n",
                   "inactivity_minutes is 0; it is 1 to 60"},
        BadSetting{"daily visits without the history", "[visit]\ndaily_visits = 2\n[history]\nrecord = off\n",
                   "daily_visits needs [history] record = on, which keeps the day's counts"},
        BadSetting{"daily minutes", "[visit]\ndaily_minutes = 1441\n[history]\nrecord = on\n",
                   "daily_minutes is 1441; it is 0 to 1440"},
        BadSetting{"daily visits", "[visit]\ndaily_visits = -1\n[history]\nrecord = on\n",
                   "daily_visits is no whole number of 0 to 9999: -1"},
        BadSetting{"daily loss", "[visit]\ndaily_loss = 16777217\n[history]\nrecord = on\n",
                   "daily_loss is 16777217; it is 0 to 16777216"},
        BadSetting{"carrier", "[carrier]\non_loss = wins\n", "on_loss is nothing or losses, not wins"},
        BadSetting{"history", "[history]\nsealed_dice = maybe\n", "sealed_dice is on or off, not maybe"}));

// The eleven lines of a DOOR32.SYS, each ended by CR LF. The caller's name is the sixth, and the
// seventh, the alias, is left empty.
std::string door32(const std::string& name) {
  return "2\r\n5\r\n38400\r\nTest BBS\r\n1\r\n" + name + "\r\n\r\n20\r\n30\r\n1\r\n1\r\n";
}

// Checks one home twice, first without dicey.ini and then with it. The file sets only some of the
// keys, so the second pass also shows that the others, such as min_stake 5 and odds_multiple 1,
// keep their defaults.
TEST(LauncherSettings, CheckShowsTheSettingsInForce) {
  e2e::DoorHome home;
  home.dir().write("DOOR32.SYS", door32("Jane Roe"));
  for (const bool with_file : {false, true}) {
    if (with_file) {
      home.dir().write("dicey.ini",
                       "[table]\nmax_stake = 250\n[carrier]\non_loss = losses\n[visit]\ndaily_visits = 3\n"
                       "daily_loss = 700\n[history]\nrecord = on\n");
    }
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    platform::UniqueFd caller(pair[0]);
    platform::UniqueFd door_end(pair[1]);
    e2e::LaunchedDoor check;
    check.start({"--check", "--home", home.path(), home.dir().file("DOOR32.SYS")}, {door_end.get()});
    // This wait_exit() returns the exit status itself, unlike the door's, which only tells whether
    // it ended.
    EXPECT_EQ(check.wait_exit(), 0) << check.errors();
    const std::string shown = check.output();
    EXPECT_TRUE(says(shown, with_file ? "settings: " + home.dir().file("dicey.ini") + "\n"
                                      : std::string("settings: the defaults (no dicey.ini)\n")))
        << shown;
    EXPECT_TRUE(says(shown, "  [table] start_wallet 3000, min_stake 5, max_stake " +
                                std::string(with_file ? "250" : "500") + ", odds_multiple 1\n"))
        << shown;
    EXPECT_TRUE(says(shown, std::string("  [visit] inactivity_minutes 5, daily_visits ") +
                                (with_file ? "3, daily_minutes 0, daily_loss 700\n"
                                           : "0, daily_minutes 0, daily_loss 0\n")))
        << shown;
    EXPECT_TRUE(says(shown, std::string("  [carrier] on_loss ") + (with_file ? "losses" : "nothing") + "\n"));
    EXPECT_TRUE(
        says(shown, std::string("  [history] record ") + (with_file ? "on" : "off") + ", sealed_dice off\n"));
    EXPECT_TRUE(says(shown, "A visit would start.")) << shown;
  }
}

// A bad file must stop the launcher both with --check and on a real launch, with the same message
// on standard error, exit status 1 and no door process.
TEST(LauncherSettings, ABadFileIsRefusedBeforeAnyDoorStarts) {
  struct Case {
    const char* text;
    const char* fault;
  };
  for (const Case& c :
       {Case{"; the house\n[table]\nmin_stake = 600\n", "min_stake (600) is above max_stake (500)"},
        Case{"; the house\n[visit]\ndaily_loss = 500\n",
             "daily_loss needs [history] record = on, which keeps the day's counts"}}) {
    e2e::DoorHome home;
    home.dir().write("DOOR32.SYS", door32("Jane Roe"));
    home.dir().write("dicey.ini", c.text);
    for (const bool check : {true, false}) {
      int pair[2];
      ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
      platform::UniqueFd caller(pair[0]);
      platform::UniqueFd door_end(pair[1]);
      std::vector<std::string> args{"--home", home.path(), home.dir().file("DOOR32.SYS")};
      if (check) args.insert(args.begin(), "--check");
      e2e::LaunchedDoor launch;
      launch.start(args, {door_end.get()});
      EXPECT_EQ(launch.wait_exit(), 1) << check;
      EXPECT_EQ(launch.door_pid(), 0);
      EXPECT_TRUE(says(launch.errors(),
                       "dicey-launch: " + home.dir().file("dicey.ini") + " line 3: " + c.fault + "\n"))
          << launch.errors();
      if (check) {
        EXPECT_TRUE(
            says(launch.output(), "settings: " + home.dir().file("dicey.ini") + ", refused (below)\n"));
      }
    }
    // Looked at after both runs, so neither the check nor the refused launch may leave a node
    // directory, an account file or a database in the home.
    EXPECT_FALSE(home.dir().exists("node1"));
    EXPECT_FALSE(home.dir().exists("PLAYERS.DAT"));
    EXPECT_FALSE(home.dir().exists("DICEY.DB"));
  }
}

}  // namespace
