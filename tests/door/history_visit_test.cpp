// A visit with the history on, on the rig's fixed dice and a real DICEY.DB: the rows it
// leaves, and the caller's visit the same to the byte whether the history is off, on,
// or on a file that cannot be written.
#include <gtest/gtest.h>

#include "door/door_rig.h"
#include "history/history_rows.h"

namespace {

using fakes::Caller;
using fakes::DoorRig;

// The u that gives face f: 6u + 1 = f.
double face(int f) {
  return (f - 1) / 6.0;
}

struct Played {
  std::string sent;
  std::string log;
};

// Pass line $10; a natural 7, a point of 4 (no free odds), a seven-out that takes the
// pass line, then craps on the next hand.
Played play(DoorRig& rig) {
  Caller caller;
  caller.speed = "2400";
  rig.write_caller(caller);
  rig.write_config("COM1");
  rig.random.values = {face(3), face(4), face(2), face(2), face(6), face(1), face(1), face(1)};
  rig.io.line.type("d\r10\rt\rt\rn\rt\rt\rq\r");
  rig.run();
  return {rig.sent(), rig.io.dir.read("DICEY.LOG")};
}

std::string db(const DoorRig& rig, const std::string& sql) {
  return fakes::history_rows(rig.io.dir.file("DICEY.DB"), sql);
}

TEST(HistoryVisit, KeepsEveryThrowAndSettlementAsTheCallerSawThem) {
  DoorRig rig;
  rig.io.dir.write("dicey.ini", "[history]\nrecord = on\n");
  play(rig);
  EXPECT_EQ(
      db(rig,
         "SELECT player, node, started, ended IS NOT NULL, wallet_start, wallet_end, ending FROM visits"),
      "JOHN Doe|-|1997-03-15 12:00:00|1|3000.0|2990.0|quit\n");
  EXPECT_EQ(
      db(rig, "SELECT number, hand, first_die, second_die, point_before, made FROM throws ORDER BY number"),
      "1|1|3|4|0|natural\n"
      "2|1|2|2|0|point set\n"
      "3|1|6|1|4|seven-out\n"
      "4|2|1|1|0|craps\n");
  EXPECT_EQ(db(rig, "SELECT throw, kind, stake, returned, result FROM settlements"),
            "3|pass_line|10|0|lost\n");
}

TEST(HistoryVisit, TheCallerSeesTheSameVisitWithTheHistoryOffOnOrBroken) {
  DoorRig off;
  const Played without = play(off);
  EXPECT_FALSE(off.io.dir.exists("DICEY.DB"));
  EXPECT_FALSE(off.io.dir.exists("stats.scr"));

  // On, the panel offers "l"; nothing else differs.
  DoorRig on;
  on.io.dir.write("dicey.ini", "[history]\nrecord = on\n");
  const Played with = play(on);
  const std::string offer = "\x1b[1;36;40mTable History   >  \x1b[1;31;40m(L)\r\n\r";
  std::string panel_as_before = with.sent;
  for (std::size_t at; (at = panel_as_before.find(offer)) != std::string::npos;)
    panel_as_before.erase(at, offer.size());
  EXPECT_NE(panel_as_before, with.sent);
  EXPECT_EQ(panel_as_before, without.sent);

  DoorRig broken;
  broken.io.dir.write("dicey.ini", "[history]\nrecord = on\n");
  broken.io.dir.write("DICEY.DB", std::string(4096, 'x'));
  const Played damaged = play(broken);
  EXPECT_EQ(damaged.sent, with.sent);
  // The visit's own line, then the history's failure, once.
  const std::string failure = "DICEY.DB not written: ";
  const std::size_t at = damaged.log.find(failure);
  ASSERT_NE(at, std::string::npos) << damaged.log;
  EXPECT_EQ(damaged.log.find(failure, at + 1), std::string::npos) << damaged.log;
  EXPECT_EQ(damaged.log.substr(0, without.log.size()), without.log);
}

}  // namespace

namespace {

TEST(HistoryVisit, TheLCommandShowsTheLastThrowsTheHandAndThePlayersFigures) {
  DoorRig rig;
  rig.io.dir.write("dicey.ini", "[history]\nrecord = on\n");
  Caller caller;
  caller.speed = "2400";
  rig.write_caller(caller);
  rig.write_config("COM1");
  rig.random.values = {face(3), face(4), face(2), face(2), face(6), face(1), face(1), face(1)};
  rig.io.line.type("d\r10\rt\rt\rn\rt\rt\rl\rq\r");
  rig.run();
  std::string shown;
  for (const char c : rig.sent()) {
    if (c != '\r') shown += c;
  }
  EXPECT_NE(shown.find("Table History   >  \x1b[1;31;40m(L)"), std::string::npos) << shown;
  // The pass line on this die: it rides over every natural and craps, so it is a point
  // p (chance P(p) / sum P(q)) made before 7 (P(p) / (P(p) + 11/72)), paid even money:
  // 680717/780045 back per dollar, so $10 staked gives -1.27 on average.
  for (const char* line :
       {"Last throws at this table:", "  1 + 1 =  2  craps", "  6 + 1 =  7  seven-out",
        "  2 + 2 =  4  point set", "  3 + 4 =  7  natural", "This shooter's hand: 1 rolls, 0 points made",
        "Your figures: 1 visits, 4 throws, longest hand 3 rolls, biggest win $0",
        "  Bet kind          Staked   Won/lost  On average",
        "  pass_line             10        -10       -1.27"}) {
    EXPECT_NE(shown.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << shown;
  }
  EXPECT_LT(shown.find("  1 + 1 =  2  craps"), shown.find("  3 + 4 =  7  natural"));
}

TEST(HistoryVisit, WithoutTheHistoryLIsNoCommand) {
  DoorRig rig;
  Caller caller;
  caller.speed = "2400";
  rig.write_caller(caller);
  rig.write_config("COM1");
  rig.io.line.type("l\rq\r");
  rig.run();
  const std::string shown = rig.sent();
  EXPECT_NE(shown.find("Try Again. . ."), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Table History"), std::string::npos) << shown;
}

}  // namespace
