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

  DoorRig on;
  on.io.dir.write("dicey.ini", "[history]\nrecord = on\n");
  EXPECT_EQ(play(on).sent, without.sent);

  DoorRig broken;
  broken.io.dir.write("dicey.ini", "[history]\nrecord = on\n");
  broken.io.dir.write("DICEY.DB", std::string(4096, 'x'));
  const Played damaged = play(broken);
  EXPECT_EQ(damaged.sent, without.sent);
  // The visit's own line, then the history's failure, once.
  const std::string failure = "DICEY.DB not written: ";
  const std::size_t at = damaged.log.find(failure);
  ASSERT_NE(at, std::string::npos) << damaged.log;
  EXPECT_EQ(damaged.log.find(failure, at + 1), std::string::npos) << damaged.log;
  EXPECT_EQ(damaged.log.substr(0, without.log.size()), without.log);
}

}  // namespace
