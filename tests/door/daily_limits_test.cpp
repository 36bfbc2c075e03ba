// A player's daily limits on the fakes with a real DICEY.DB holding the day's earlier
// visits: a caller over a limit is told and leaves with the record as it was, the day's
// minutes cut the visit's time, the day's loss stops the table with every stake
// returned, and a file that cannot be read leaves the visit as it would be without them.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "door/door_rig.h"
#include "history/history_rows.h"

namespace {

using fakes::Caller;
using fakes::DoorRig;

// The u that gives face f: 6u + 1 = f.
double face(int f) {
  return (f - 1) / 6.0;
}

// The rig's day is 1997-03-15 and its visit starts at 12:00; the caller is JOHN Doe.
constexpr const char* earlier_visits =
    "INSERT INTO visits (player, node, started, ended, wallet_start, wallet_end, ending) VALUES ";

std::string wallet_bytes(float wallet) {
  return fakes::account_record("JOHN Doe", wallet).substr(25, 4);
}

struct Played {
  std::string sent;
  std::string log;
};

Played play(DoorRig& rig, const std::string& settings, const std::string& earlier, float wallet,
            const std::string& keys, const std::vector<int>& faces = {}) {
  Caller caller;
  caller.speed = "2400";
  rig.write_caller(caller);
  rig.write_config("COM1");
  rig.io.dir.write("dicey.ini", settings);
  rig.io.dir.write("PLAYERS.DAT", fakes::account_record("JOHN Doe", wallet));
  if (!earlier.empty()) fakes::history_execute(rig.io.dir.file("DICEY.DB"), earlier_visits + earlier);
  for (const int f : faces) rig.random.values.push_back(face(f));
  rig.io.line.type(keys);
  rig.run();
  return {rig.sent(), rig.io.dir.read("DICEY.LOG")};
}

std::string db(const DoorRig& rig, const std::string& sql) {
  return fakes::history_rows(rig.io.dir.file("DICEY.DB"), sql);
}

struct DayCase {
  const char* what;
  const char* limits;   // the [visit] section's lines
  const char* earlier;  // the day's earlier visits, as rows of visits
  float wallet;         // the player's record before the visit
  const char* keys;
  std::vector<int> faces;
  const char* told;  // the limit's line, nullptr when none is reached
  bool turned_away;  // told before the table
  float wallet_after;
  const char* ending;
};

void PrintTo(const DayCase& c, std::ostream* os) {
  *os << c.what;
}

class ADailyLimit : public testing::TestWithParam<DayCase> {};

TEST_P(ADailyLimit, IsCountedFromTheDaysVisits) {
  const DayCase& c = GetParam();
  DoorRig rig;
  const Played played = play(rig, std::string("[history]\nrecord = on\n[visit]\n") + c.limits, c.earlier,
                             c.wallet, c.keys, c.faces);
  const std::string red = "\x1b[1;31;40m";
  if (c.told != nullptr) {
    EXPECT_NE(played.sent.find(red + c.told + "\r\n"), std::string::npos) << played.sent;
  } else {
    EXPECT_EQ(played.sent.find("today's limit"), std::string::npos) << played.sent;
  }
  // Turned away, the caller sees no table and the visit leaves as any other does.
  EXPECT_EQ(played.sent.find("In Your Wallet") == std::string::npos, c.turned_away);
  EXPECT_NE(played.sent.find("Leaving The DICEY table..."), std::string::npos);
  EXPECT_EQ(rig.io.dir.read("PLAYERS.DAT").substr(25, 4), wallet_bytes(c.wallet_after));
  EXPECT_NE(played.log.find(std::string(" ") + c.ending + "\r\n"), std::string::npos) << played.log;
  EXPECT_EQ(played.log.find("DICEY.DB"), std::string::npos) << played.log;
  const std::string last =
      db(rig, "SELECT wallet_end, ending FROM visits WHERE started = '1997-03-15 12:00:00'");
  if (c.turned_away) {
    // A visit turned away never sat at the table and is no visit of the day's count.
    EXPECT_EQ(last, "");
  } else {
    EXPECT_EQ(last, std::to_string(static_cast<int>(c.wallet_after)) + ".0|" + c.ending + "\n");
  }
  EXPECT_FALSE(rig.io.dir.exists("DOORPCH.ERR"));
}

INSTANTIATE_TEST_SUITE_P(
    Day, ADailyLimit,
    testing::Values(
        DayCase{"over the visits limit",
                "daily_visits = 2\n",
                "('JOHN Doe', '-', '1997-03-15 09:00:00', '1997-03-15 09:10:00', 3000, 2900, 'quit'),"
                "('JOHN Doe', '-', '1997-03-15 10:00:00', '1997-03-15 10:05:00', 2900, 2950, 'quit')",
                2950,
                "c\r10\rt\rq\r",
                {2, 3},
                "You have reached today's limit of 2 visits. Please come back tomorrow.",
                true,
                2950,
                "daily limit"},
        DayCase{"a limit of one visit",
                "daily_visits = 1\n",
                "('JOHN Doe', 'node2', '1997-03-15 00:00:00', '1997-03-15 00:01:00', 3000, 3000, 'carrier')",
                3000,
                "q\r",
                {},
                "You have reached today's limit of 1 visit. Please come back tomorrow.",
                true,
                3000,
                "daily limit"},
        DayCase{"yesterday's visits and another player's do not count",
                "daily_visits = 2\n",
                "('JOHN Doe', '-', '1997-03-14 23:59:59', '1997-03-15 00:30:00', 3000, 3000, 'quit'),"
                "('JOHN Doe', '-', '1997-03-14 20:00:00', '1997-03-14 20:30:00', 3000, 3000, 'quit'),"
                "('ANN Lee', '-', '1997-03-15 08:00:00', '1997-03-15 08:30:00', 3000, 3000, 'quit'),"
                "('JOHN Doe', '-', '1997-03-15 09:00:00', '1997-03-15 09:10:00', 3000, 3000, 'quit')",
                3000,
                "q\r",
                {},
                nullptr,
                false,
                3000,
                "quit"},
        DayCase{"less than a minute of the day's minutes left",
                "daily_minutes = 30\n",
                "('JOHN Doe', '-', '1997-03-15 09:00:00', '1997-03-15 09:20:00', 3000, 3000, 'quit'),"
                "('JOHN Doe', '-', '1997-03-15 10:00:00', '1997-03-15 10:09:30', 3000, 3000, 'time')",
                3000,
                "q\r",
                {},
                "You have reached today's limit of 30 minutes at the table. Please come back tomorrow.",
                true,
                3000,
                "daily limit"},
        DayCase{"a visit that never ended counts no minutes",
                "daily_minutes = 30\n",
                "('JOHN Doe', '-', '1997-03-15 09:00:00', NULL, 3000, NULL, NULL)",
                3000,
                "q\r",
                {},
                nullptr,
                false,
                3000,
                "quit"},
        DayCase{"the day's loss already lost",
                "daily_loss = 100\n",
                "('JOHN Doe', '-', '1997-03-15 09:00:00', '1997-03-15 09:10:00', 3000, 2900, 'quit')",
                2900,
                "c\r10\rt\rq\r",
                {2, 3},
                "You have reached today's limit of $100 lost. Please come back tomorrow.",
                true,
                2900,
                "daily limit"},
        // Pass line and field $10 each; 2-3 sets the point and takes the field: $10 down
        // with the pass line still on, which goes back with the visit's end.
        DayCase{"the day's loss reached at the table, every stake returned",
                "daily_loss = 10\n",
                "('JOHN Doe', '-', '1997-03-15 09:00:00', '1997-03-15 09:10:00', 3000, 3000, 'quit')",
                3000,
                "d\r10\rc\r10\rt\rn\rt\rq\r",
                {2, 3, 1, 1},
                "You have reached today's limit of $10 lost. Please come back tomorrow.",
                false,
                2990,
                "daily limit"},
        // This visit starts at 2960; the day's first began at 3000, so a $10 loss is the 50.
        DayCase{"the loss counted from the day's first wallet",
                "daily_loss = 50\n",
                "('JOHN Doe', '-', '1997-03-15 10:00:00', '1997-03-15 10:10:00', 2950, 2960, 'quit'),"
                "('JOHN Doe', '-', '1997-03-15 09:00:00', '1997-03-15 09:10:00', 3000, 2950, 'quit')",
                2960,
                "c\r10\rt\rc\r10\rt\rq\r",
                {2, 3, 2, 3},
                "You have reached today's limit of $50 lost. Please come back tomorrow.",
                false,
                2950,
                "daily limit"},
        DayCase{"the day's first visit measures from its own wallet",
                "daily_loss = 20\n",
                "",
                3000,
                "c\r10\rt\rc\r10\rt\rc\r10\rt\rq\r",
                {2, 3, 2, 3, 2, 3},
                "You have reached today's limit of $20 lost. Please come back tomorrow.",
                false,
                2980,
                "daily limit"},
        DayCase{"a loss short of the limit plays on",
                "daily_loss = 25\ndaily_visits = 3\ndaily_minutes = 60\n",
                "('JOHN Doe', '-', '1997-03-15 09:00:00', '1997-03-15 09:30:00', 3000, 3000, 'quit'),"
                "('JOHN Doe', '-', '1997-03-15 10:00:00', '1997-03-15 10:25:00', 3000, 3000, 'quit')",
                3000,
                "c\r10\rt\rc\r10\rt\rq\r",
                {2, 3, 2, 3},
                nullptr,
                false,
                2980,
                "quit"}));

TEST(DailyMinutes, TheDaysMinutesLeftCutTheVisitsTimeAndNeverLengthenIt) {
  struct Case {
    const char* limits;
    double limit;  // the visit's seconds in the door
  };
  // The caller has an hour on the BBS: 3600 s less the two minutes the door keeps back.
  for (const Case& c : {Case{"daily_minutes = 30\n", 600}, Case{"daily_minutes = 120\n", 3480},
                        Case{"daily_visits = 5\n", 3480}}) {
    DoorRig rig;
    double limit = 0;
    rig.machine.time_limit_known = [&](const std::string&, double, double given) { limit = given; };
    play(rig, std::string("[history]\nrecord = on\n[visit]\n") + c.limits,
         "('JOHN Doe', '-', '1997-03-15 09:00:00', '1997-03-15 09:20:00', 3000, 3000, 'quit')", 3000, "q\r");
    EXPECT_DOUBLE_EQ(limit, c.limit) << c.limits;
  }
}

TEST(DailyLimits, AFileThatCannotBeReadLeavesTheVisitAsWithoutThemAndIsLoggedOnce) {
  DoorRig without;
  const Played plain = play(without, "[history]\nrecord = on\n", "", 3000, "c\r10\rt\rq\r", {2, 3});

  DoorRig damaged;
  damaged.io.dir.write("DICEY.DB", std::string(4096, 'x'));
  const Played limited =
      play(damaged, "[history]\nrecord = on\n[visit]\ndaily_visits = 1\ndaily_loss = 5\ndaily_minutes = 1\n",
           "", 3000, "c\r10\rt\rq\r", {2, 3});
  EXPECT_EQ(limited.sent, plain.sent);
  EXPECT_EQ(damaged.io.dir.read("PLAYERS.DAT").substr(25, 4), wallet_bytes(2990));
  const std::string failure = "DICEY.DB not read, so no daily limit was kept: ";
  const std::size_t at = limited.log.find(failure);
  ASSERT_NE(at, std::string::npos) << limited.log;
  EXPECT_EQ(limited.log.find(failure, at + 1), std::string::npos) << limited.log;

  // Without a limit the day is never read.
  DoorRig unread;
  unread.io.dir.write("DICEY.DB", std::string(4096, 'x'));
  const Played no_limit =
      play(unread, "[history]\nrecord = on\n[visit]\ndaily_visits = 0\n", "", 3000, "c\r10\rt\rq\r", {2, 3});
  EXPECT_EQ(no_limit.sent, plain.sent);
  EXPECT_EQ(no_limit.log.find("not read"), std::string::npos) << no_limit.log;
}

}  // namespace
