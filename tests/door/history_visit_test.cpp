// A visit with the history on, on the rig's fixed dice and a real DICEY.DB: the rows it
// leaves, and the caller's visit the same to the byte whether the history is off, on,
// or on a file that cannot be written.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "door/door_rig.h"
#include "history/database.h"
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

namespace {

// What the caller's end of the line saw: how many throws DICEY.DB held at each key the
// door read, and every send made when the file held another count than at the key
// before it. It can hold the file locked, as another node might, from a key it reads
// until the door sends that key's prompt again.
struct LineWatch {
  struct Read {
    char key;
    std::string throws;
  };
  std::string db;
  std::vector<Read> reads;
  std::vector<std::string> sends_out_of_step;
  char lock_on_key = 0;
  bool unlocked_by_reply = false;
};

class WatchedLine : public fakes::LineProxy {
 public:
  WatchedLine(fakes::ScriptedLine& line, LineWatch& watch) : LineProxy(line), watch_(watch) {}

  int read_char() override {
    const int c = LineProxy::read_char();
    watch_.reads.push_back({static_cast<char>(c), throws()});
    if (c == watch_.lock_on_key && !other_) {
      watch_.lock_on_key = 0;
      unlock_at_ = last_send_;
      other_ = std::make_unique<history::Database>(watch_.db, 0);
      other_->execute("BEGIN IMMEDIATE");
    }
    return c;
  }

  void send(std::string_view bytes, bool line_end) override {
    LineProxy::send(bytes, line_end);
    last_send_ = bytes;
    if (!watch_.reads.empty() && throws() != watch_.reads.back().throws)
      watch_.sends_out_of_step.emplace_back(bytes);
    if (other_ && bytes == unlock_at_) {
      other_->execute("COMMIT");
      other_.reset();
      watch_.unlocked_by_reply = true;
    }
  }

 private:
  std::string throws() const { return fakes::history_rows(watch_.db, "SELECT count(*) FROM throws"); }

  LineWatch& watch_;
  std::string last_send_;
  std::string unlock_at_;  // the prompt the locking key answered
  std::unique_ptr<history::Database> other_;
};

// The visit of play(), each command typed 30 seconds after the one before, so the
// door waits for every one of them; its line watched by `watch`.
void play_in_steps(DoorRig& rig, LineWatch& watch) {
  rig.io.dir.write("dicey.ini", "[history]\nrecord = on\n");
  Caller caller;
  caller.speed = "2400";
  rig.write_caller(caller);
  rig.write_config("COM1");
  rig.random.values = {face(3), face(4), face(2), face(2), face(6), face(1), face(1), face(1)};
  double at = 0;
  for (const char* command : {"d\r", "10\r", "t\r", "t\r", "n\r", "t\r", "t\r", "q\r"})
    rig.io.line.type(command, at += 30);
  watch.db = rig.io.dir.file("DICEY.DB");
  rig.machine.open_line = [&rig, &watch](const std::string&, const std::string&) {
    return std::make_unique<WatchedLine>(rig.io.line, watch);
  };
  rig.run();
}

TEST(HistoryVisit, AThrowIsWrittenOnceTheCallerHasTheReplyAndBeforeTheNextKey) {
  DoorRig rig;
  LineWatch watch;
  play_in_steps(rig, watch);
  EXPECT_EQ(watch.sends_out_of_step, std::vector<std::string>{});
  // The throws kept by the first key of each answer. The free odds are offered before
  // the table tells the history of the throw that set the point, so "n" still finds one.
  std::vector<std::string> at_commands;
  for (std::size_t i = 0; i < watch.reads.size(); ++i) {
    if (i == 0 || watch.reads[i - 1].key == '\r') at_commands.push_back(watch.reads[i].throws);
  }
  EXPECT_EQ(at_commands, (std::vector<std::string>{"0\n", "0\n", "0\n", "1\n", "1\n", "2\n", "3\n", "4\n"}));
  EXPECT_EQ(db(rig, "SELECT number, made FROM throws ORDER BY number"),
            "1|natural\n2|point set\n3|seven-out\n4|craps\n");
}

TEST(HistoryVisit, AnotherNodeHoldingTheFileLockedDoesNotHoldUpTheReply) {
  DoorRig rig;
  LineWatch watch;
  // Locked from the first throw's key until its reply has reached the caller.
  watch.lock_on_key = 't';
  play_in_steps(rig, watch);
  EXPECT_TRUE(watch.unlocked_by_reply);
  EXPECT_EQ(db(rig, "SELECT number, made FROM throws ORDER BY number"),
            "1|natural\n2|point set\n3|seven-out\n4|craps\n");
  const std::string log = rig.io.dir.read("DICEY.LOG");
  EXPECT_EQ(log.find("not written"), std::string::npos) << log;
}

}  // namespace
