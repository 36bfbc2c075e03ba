// Records freed or taken while the door works: the sysop's tool frees records anywhere
// in the file, and a program that does not honour seats (or a network file system that
// does not pass locks on) may free or give away the record of a player who is at the
// table. Whatever happens, a save never writes over a record that holds another name,
// and no name ends up in two records.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "account_bytes.h"
#include "account_rig.h"
#include "accounts/account_file.h"
#include "accounts/player_admin.h"
#include "platform/files/record_file.h"

namespace {

using account_bytes::record;
using account_bytes::record_at;

class FreedRecordTest : public account_rig::AccountsTest {
 protected:
  // Writes `bytes` as record `record_no`, as a program that ignores every lock would.
  void overwrite(std::uint64_t record_no, const std::string& bytes) {
    platform::RecordFile(path).write_at((record_no - 1) * 45, bytes);
  }

  // How many records hold each name.
  std::map<std::string, int> names() const {
    std::map<std::string, int> seen;
    const std::string file = accounts();
    for (std::size_t n = 1; n <= file.size() / 45; ++n) ++seen[record_at(file, n).substr(0, 25)];
    return seen;
  }
};

TEST_F(FreedRecordTest, ASaveNeverWritesOverARecordThatHoldsAnotherName) {
  struct Case {
    const char* name;
    std::string behind;  // what record 2 becomes while JOHN plays
    std::string tail;    // and what is appended
    std::string after;   // the file once JOHN has saved 3100
  };
  const std::string ann = record("ANN Lee", 10);
  const std::string john = record("JOHN Doe", 3100, "03-16-1997");
  for (const Case& c : {
           Case{"another player took the freed record", record("BOB Ray", 77), "",
                ann + record("BOB Ray", 77) + john},
           Case{"a second visit made a record of its own", record("%", 0), record("JOHN Doe", 3000),
                ann + record("%", 0) + john},
           Case{"the record is left free", record("%", 0), "", ann + john},
       }) {
    SCOPED_TRACE(c.name);
    dir.write("PLAYERS.DAT", ann + record("JOHN Doe", 3000));
    accounts::AccountFile visit(path, true);
    ASSERT_TRUE(visit.open_account("JOHN Doe", today));
    ASSERT_EQ(visit.record_no(), 2u);
    overwrite(2, c.behind);
    if (!c.tail.empty()) overwrite(3, c.tail);

    EXPECT_EQ(visit.save_account(3100, "03-16-1997"), 3100);
    EXPECT_EQ(accounts(), c.after);
  }
}

// The record freed behind the first visit's back, a second visit of the same player
// finds no record and makes one; the first visit's save then goes there too.
TEST_F(FreedRecordTest, ASecondVisitAfterTheRecordWasFreedLeavesThePlayerInOneRecord) {
  for (const std::string& later : {record("%OLD", 0), std::string()}) {
    SCOPED_TRACE(later.empty() ? "appended" : "into a later free record");
    const std::string ann = record("ANN Lee", 10);
    dir.write("PLAYERS.DAT", record("JOHN Doe", 3000) + ann + later);
    accounts::AccountFile first(path, true);
    ASSERT_TRUE(first.open_account("JOHN Doe", today));
    overwrite(1, record("%", 0));

    accounts::AccountFile second(path, true);
    ASSERT_TRUE(second.open_account("JOHN Doe", today));
    EXPECT_EQ(second.record_no(), 3u);
    first.save_account(3100, today);
    second.save_account(2950, today);
    EXPECT_EQ(accounts(), record("%", 0) + ann + record("JOHN Doe", 3050, today));
  }
}

// A newcomer starts on two nodes while the sysop's tool frees a record after the free
// record the first node's search saw: the second node takes the newly freed one, and
// the first must not take its own as well.
TEST_F(FreedRecordTest, ANewcomerOnTwoNodesWhileTheToolFreesARecordGetsOneRecord) {
  dir.write("PLAYERS.DAT",
            record("%", 0) + record("ANN Lee", 10) + record("OLD Timer", 20) + record("BOB Ray", 30));
  accounts::AccountFile first(path, true);
  accounts::AccountFile second(path, true);
  bool second_sat = false;
  first.between_search_and_claim([&] {
    accounts::PlayerAdmin(path, dir.file("hicard.scr")).remove(accounts::keys_for_name("OLD TIMER"));
    second_sat = second.open_account("NEW Guy", today);
  });
  const bool first_sat = first.open_account("NEW Guy", today);

  EXPECT_TRUE(second_sat);
  EXPECT_EQ(second.record_no(), 3u);
  EXPECT_FALSE(first_sat) << "the newcomer sits at two tables, in records " << first.record_no() << " and "
                          << second.record_no();
  EXPECT_EQ(names()[account_bytes::padded("NEW Guy", 25)], 1);
  EXPECT_EQ(record_at(accounts(), 1), record("%", 0));
}

}  // namespace
