// The visit log: its fixed columns, and one whole line per visit for every way a visit
// ends, written or not without changing how the visit itself ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <functional>
#include <utility>

#include "accounts/account_file.h"
#include "accounts/player_admin.h"
#include "door/door_rig.h"
#include "door/visit_log.h"
#include "support/line_proxy.h"

namespace {

using door::Ending;
using door::VisitSummary;
using fakes::Caller;
using fakes::DoorRig;

TEST(VisitLogLine, FixedColumns) {
  struct Case {
    VisitSummary visit;
    std::string line;
  };
  const std::string when = "03-15-1997 09:05:30 ";
  for (const Case& c : {
           Case{
               {"node1", "JOHN DOE", 12, 3000, 3450.5f, Ending::quit, 0},
               when + "node1    JOHN DOE" + std::string(34, ' ') + "    12          3000        3450.5 quit"},
           Case{{"-", "", 0, {}, {}, Ending::failure, 53},
                when + "-       " + std::string(44, ' ') + "    0             -             - failure 53"},
           Case{
               {"node9999", std::string(50, 'A'), 100000, 1e20f, 0, Ending::out_of_cash, 0},
               when + "node9999 " + std::string(42, 'A') + " 100000         1E+20             0 out of cash"},
           // A caller record's control bytes would split the line or move a reader's cursor.
           Case{{"no\rde", "BAD\r\nNAME\x1b", 1, 5, 5, Ending::carrier, 0},
                when + "no?de    BAD??NAME?" + std::string(32, ' ') +
                    "     1             5             5 carrier"},
           // A UTF-8 reader's terminal takes C2 9B for CSI.
           Case{{"node1",
                 "JANE \xc2\x9b"
                 "2JROE",
                 1, 5, 5, Ending::quit, 0},
                when + "node1    JANE ?2JROE" + std::string(31, ' ') +
                    "     1             5             5 quit"},
       }) {
    EXPECT_EQ(door::visit_log_line(c.visit, "03-15-1997", "09:05:30"), c.line);
  }
}

TEST(VisitLogLine, EndingsAndNodes) {
  const std::pair<Ending, const char*> endings[] = {
      {Ending::quit, "quit"},
      {Ending::out_of_cash, "out of cash"},
      {Ending::sysop_return, "F8"},
      {Ending::time, "time"},
      {Ending::inactivity, "inactivity"},
      {Ending::carrier, "carrier"},
      {Ending::signal, "signal"},
      {Ending::invalid_port, "invalid port"},
      {Ending::failure, "failure 255"},
      {Ending::at_table, "at the table"},
      {Ending::name_taken, "name taken"},
  };
  for (const auto& [ending, text] : endings) EXPECT_EQ(door::ending_text(ending, 255), text);

  const std::pair<const char*, const char*> nodes[] = {
      {"/home/bbs/doors/dicey/node7/DOOR.CFG", "node7"},
      {"NODE2\\DOOR.CFG", "NODE2"},
      {"DOOR.CFG", "-"},
      {"./DOOR.CFG", "-"},
      {"/DOOR.CFG", "-"},
      {"", "-"},
  };
  for (const auto& [path, node] : nodes) EXPECT_EQ(door::node_of(path), node) << path;
}

struct EndingCase {
  const char* what;
  std::function<void(DoorRig&)> arrange;
  std::string ending;
  std::string start;  // the wallet columns, right-aligned text without the padding
  std::string end;
};

void PrintTo(const EndingCase& c, std::ostream* os) {
  *os << c.what;
}

void remote(DoorRig& rig, const std::string& port = "COM1") {
  Caller caller;
  caller.speed = "2400";
  rig.write_caller(caller);
  rig.write_config(port);
}

class EveryEnding : public testing::TestWithParam<EndingCase> {};

TEST_P(EveryEnding, IsLoggedAsOneWholeLine) {
  const EndingCase& c = GetParam();
  DoorRig rig;
  rig.io.dir.write("DICEY.LOG", "an earlier visit\r\n");
  c.arrange(rig);
  auto visit = rig.run();

  const std::string log = rig.io.dir.read("DICEY.LOG");
  const std::string earlier = "an earlier visit\r\n";
  ASSERT_EQ(log.substr(0, earlier.size()), earlier);
  const std::string line = log.substr(earlier.size());
  ASSERT_GE(line.size(), 19u + 9 + 43 + 6 + 28);
  EXPECT_EQ(line.substr(0, 11), "03-15-1997 ") << line;
  EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
  EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
  EXPECT_EQ(line.substr(20, 9), "-        ") << line;  // the rig's configuration lies in the home
  const std::string columns = line.substr(19 + 9 + 43 + 6);
  auto wallet = [](const std::string& text) { return std::string(13 - text.size(), ' ') + text; };
  EXPECT_EQ(columns, " " + wallet(c.start) + " " + wallet(c.end) + " " + c.ending + "\r\n") << line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EveryEnding,
    testing::Values(
        EndingCase{"quit", [](DoorRig& rig) { rig.io.keyboard.type("q\r"); }, "quit", "3000", "3000"},
        EndingCase{
            "out_of_cash",
            [](DoorRig& rig) { rig.io.dir.write("PLAYERS.DAT", fakes::account_record("JOHN Doe", 4)); },
            "out of cash", "4", "4"},
        EndingCase{"sysop_return_with_a_stake_down",
                   [](DoorRig& rig) {
                     remote(rig);
                     rig.io.line.type("d\r10\r");
                     rig.io.keyboard.press(platform::scan_f8, 10);
                   },
                   "F8", "3000", "2990"},
        EndingCase{"time",
                   [](DoorRig& rig) {
                     Caller caller;
                     caller.allowed = 130;  // ten seconds in the door
                     rig.write_caller(caller);
                   },
                   "time", "3000", "3000"},
        EndingCase{"inactivity", [](DoorRig&) {}, "inactivity", "3000", "3000"},
        // Nothing is saved after a lost carrier: the file keeps the wallet of the start.
        EndingCase{"carrier",
                   [](DoorRig& rig) {
                     remote(rig);
                     rig.io.line.type("d\r10\r");
                     rig.io.line.drop_carrier_after(30);
                   },
                   "carrier", "3000", "3000"},
        EndingCase{"signal", [](DoorRig& rig) { rig.io.signals.terminate = true; }, "signal", "3000", "3000"},
        EndingCase{"invalid_port", [](DoorRig& rig) { remote(rig, "NONE"); }, "invalid port", "-", "-"},
        EndingCase{"failure_in_play",
                   [](DoorRig& rig) {
                     ::unlink(rig.io.dir.file("DICEY.HLP").c_str());
                     rig.io.keyboard.type("d\r10\r?\r");
                   },
                   "failure 53", "3000", "2990"},
        EndingCase{"failure_before_the_account",
                   [](DoorRig& rig) { ::unlink(rig.io.dir.file("PCBOARD.SYS").c_str()); }, "failure 53", "-",
                   "-"}),
    [](const testing::TestParamInfo<EndingCase>& param) { return param.param.what; });

TEST(VisitLog, NamesTheCallerAndTheMinutesInTheDoor) {
  DoorRig rig;
  rig.io.keyboard.type("q\r", 150);  // two and a half minutes at the table
  rig.run();
  const std::string line = rig.io.dir.read("DICEY.LOG");
  EXPECT_EQ(line.substr(29, 43), "JOHN DOE" + std::string(35, ' ')) << line;
  EXPECT_EQ(line.substr(72, 6), "    2 ") << line;
}

// A line that fails as it is closed: the close-down meets the failure, reports it and
// runs the leaving once more, yet the visit is still one line of the log.
class LineFailingToClose : public fakes::LineProxy {
 public:
  using LineProxy::LineProxy;
  void close() override {
    if (failed_) return LineProxy::close();
    failed_ = true;
    throw platform::RuntimeFailure(platform::failure_device_io, "close");
  }

 private:
  bool failed_ = false;
};

TEST(VisitLog, AFailureInTheCloseDownLeavesOneLineThatNamesIt) {
  DoorRig rig;
  remote(rig);
  rig.machine.open_line = [&rig](const std::string&, const std::string&) {
    return std::make_unique<LineFailingToClose>(rig.io.line);
  };
  rig.io.line.type("q\r");
  rig.run();
  const std::string log = rig.io.dir.read("DICEY.LOG");
  EXPECT_EQ(log.find('\n'), log.size() - 1) << log;
  EXPECT_EQ(log.substr(log.size() - 13), " failure 57\r\n") << log;
  EXPECT_NE(rig.error_log().find(" ERROR  57 "), std::string::npos) << rig.error_log();
}

TEST(VisitLog, AFailedWriteLeavesTheVisitAsItEnded) {
  // A folder where the log should be, and a log another user owns.
  for (const int err : {EISDIR, EACCES}) {
    DoorRig rig;
    rig.io.keyboard.type("d\r10\rq\r");
    rig.fail(platform::DiskCall::append, "DICEY.LOG", err);
    auto visit = rig.run();
    EXPECT_EQ(visit->exit_status(), door::exit_left) << err;
    EXPECT_EQ(rig.error_log(), "") << err;
    EXPECT_EQ(rig.io.dir.read("PLAYERS.DAT").substr(29, 10), "03-15-1997") << err;  // saved
    EXPECT_NE(visit->sysop_report().find("The visit was not logged in DICEY.LOG: "), std::string::npos)
        << visit->sysop_report();
  }
}

// A caller's line on which, as the caller's first key is read, someone else changes
// the player's record: another node or the sysop, while this visit holds it open.
class LineWithAChangeMeanwhile : public fakes::LineProxy {
 public:
  LineWithAChangeMeanwhile(fakes::ScriptedLine& line, std::function<void()> change)
      : LineProxy(line), change_(std::move(change)) {}
  int read_char() override {
    if (change_) std::exchange(change_, nullptr)();
    return LineProxy::read_char();
  }

 private:
  std::function<void()> change_;
};

TEST(VisitLog, EndWalletIsWhatThePlayerFileKeepsAfterAChangeMeanwhile) {
  struct Case {
    const char* what;
    std::function<void(DoorRig&)> change;  // made meanwhile
    std::string keys;                      // the caller's, before the sysop's F8
    std::string kept;                      // the file's wallet and the log's end column
    std::string ending;
  };
  const auto players = [](DoorRig& rig) { return rig.io.dir.file("PLAYERS.DAT"); };
  for (const Case& c : {
           Case{"the sysop sets 2500",
                [&](DoorRig& rig) {
                  accounts::PlayerAdmin(players(rig), rig.io.dir.file("hicard.scr"))
                      .set_wallet(accounts::keys_for_name("JOHN DOE"), 2500);
                  rig.io.signals.terminate = true;  // and the host ends this one
                },
                "s\r", "2500", "signal"},
           Case{"the sysop sets 9000, and the visit loses 500",
                [&](DoorRig& rig) {
                  accounts::PlayerAdmin(players(rig), rig.io.dir.file("hicard.scr"))
                      .set_wallet(accounts::keys_for_name("JOHN DOE"), 9000);
                },
                "d\r500\r", "8500", "F8"},
       }) {
    DoorRig rig;
    remote(rig);
    rig.machine.open_line = [&](const std::string&, const std::string&) {
      return std::make_unique<LineWithAChangeMeanwhile>(rig.io.line, [&] { c.change(rig); });
    };
    rig.io.line.type(c.keys);
    rig.io.keyboard.press(platform::scan_f8, 10);
    rig.run();

    EXPECT_EQ(accounts::decode_wallet(std::span<const char, accounts::record_length>(
                  rig.io.dir.read("PLAYERS.DAT").data(), accounts::record_length)),
              std::stof(c.kept))
        << c.what;
    const std::string log = rig.io.dir.read("DICEY.LOG");
    const std::string wallets =
        "          3000" + std::string(14 - c.kept.size(), ' ') + c.kept + " " + c.ending + "\r\n";
    ASSERT_GE(log.size(), wallets.size()) << c.what;
    EXPECT_EQ(log.substr(log.size() - wallets.size()), wallets) << c.what << "\n" << log;
  }
}

}  // namespace
