// The same player at the table on two nodes at once: each save adds its own visit's
// winnings or losses to what the record holds, whichever node leaves first.
#include <gtest/gtest.h>

#include <memory>

#include "account_bytes.h"
#include "account_rig.h"
#include "accounts/account_file.h"

namespace {

using account_bytes::record;
using account_bytes::record_at;

class SamePlayerTest : public account_rig::AccountsTest {};

TEST_F(SamePlayerTest, BothVisitsResultsLandWhicheverLeavesFirst) {
  struct Case {
    const char* name;
    float first_change;   // the visit that opened first
    float second_change;  // the visit that opened second
    bool first_leaves_first;
    float saved;
  };
  for (const Case c : {
           Case{"a win, then an idle visit", 100, 0, true, 3100},
           Case{"an idle visit, then a win", 100, 0, false, 3100},
           Case{"a win, then a loss", 100, -250, true, 2850},
           Case{"the losing node leaves first", 100, -250, false, 2850},
           Case{"a loss, then an idle visit that leaves later", -250, 0, true, 2750},
           Case{"an idle visit that leaves first, then a loss", 0, -250, true, 2750},
           Case{"both lose all they began with", -3000, -3000, true, -3000},
           Case{"fractions of both", 0.5f, 12.25f, false, 3012.75f},
       }) {
    SCOPED_TRACE(c.name);
    const std::string seed = record("ANN Lee", 10) + record("JOHN Doe", 3000) + record("BOB Ray", 50);
    dir.write("PLAYERS.DAT", seed);
    accounts::AccountFile first(path, true);
    first.open_account("JOHN Doe", today);
    accounts::AccountFile second(path, true);
    second.open_account("JOHN Doe", today);
    ASSERT_EQ(first.record_no(), 2u);
    ASSERT_EQ(second.record_no(), 2u);

    accounts::AccountFile& early = c.first_leaves_first ? first : second;
    accounts::AccountFile& late = c.first_leaves_first ? second : first;
    const float early_change = c.first_leaves_first ? c.first_change : c.second_change;
    const float late_change = c.first_leaves_first ? c.second_change : c.first_change;
    early.save_account(3000 + early_change, "03-16-1997");
    EXPECT_EQ(record_at(accounts(), 2), record("JOHN Doe", 3000 + early_change, "03-16-1997"));
    late.save_account(3000 + late_change, "03-17-1997");

    const std::string after = accounts();
    ASSERT_EQ(after.size(), seed.size());
    EXPECT_EQ(record_at(after, 1), record_at(seed, 1));
    EXPECT_EQ(record_at(after, 2), record("JOHN Doe", c.saved, "03-17-1997"));
    EXPECT_EQ(record_at(after, 3), record_at(seed, 3));
  }
}

// Three visits of one player, opened and left in every kind of order (a visit may
// open after another has saved): no money vanishes or appears.
TEST_F(SamePlayerTest, AnyOrderOfThreeVisitsKeepsEveryVisitsChange) {
  const float change[3] = {100, -250, 40};
  // "o1" opens visit 1 and takes up the wallet the file holds; "s1" leaves it.
  for (const char* order :
       {"o1o2o3s1s2s3", "o1o2o3s3s2s1", "o1s1o2o3s3s2", "o1o2s2o3s1s3", "o1s1o2s2o3s3", "o3o1s3o2s1s2"}) {
    SCOPED_TRACE(order);
    dir.write("PLAYERS.DAT", record("ANN Lee", 10) + record("JOHN Doe", 3000));
    std::unique_ptr<accounts::AccountFile> visits[3];
    for (const char* step = order; *step != 0; step += 2) {
      const int n = step[1] - '1';
      if (step[0] == 'o') {
        visits[n] = std::make_unique<accounts::AccountFile>(path, true);
        visits[n]->open_account("JOHN Doe", today);
      } else {
        visits[n]->save_account(visits[n]->wallet() + change[n], today);
      }
    }
    EXPECT_EQ(accounts(), record("ANN Lee", 10) + record("JOHN Doe", 3000 + 100 - 250 + 40, today));
  }
}

TEST_F(SamePlayerTest, ANewPlayerOnTwoNodesGetsOneRecordThatKeepsBothResults) {
  dir.write("PLAYERS.DAT", record("ANN Lee", 10) + record("%GONE", 0));
  accounts::AccountFile first(path, true);
  first.open_account("NEW Guy", today);
  accounts::AccountFile second(path, true);
  second.open_account("NEW Guy", today);
  EXPECT_EQ(first.record_no(), 2u);
  EXPECT_EQ(second.record_no(), 2u);
  EXPECT_EQ(second.wallet(), 3000.0f);

  first.save_account(3050, today);
  second.save_account(2980, today);
  EXPECT_EQ(accounts(), record("ANN Lee", 10) + record("NEW Guy", 3030, today));
}

TEST_F(SamePlayerTest, AVisitThatSavesTwiceCountsItsChangeOnce) {
  dir.write("PLAYERS.DAT", record("JOHN Doe", 3000));
  accounts::AccountFile mine(path, true);
  mine.open_account("JOHN Doe", today);
  accounts::AccountFile other(path, true);
  other.open_account("JOHN Doe", today);
  mine.save_account(3100, today);
  mine.save_account(3150, today);  // 50 more since the last save
  other.save_account(2900, today);
  EXPECT_EQ(accounts(), record("JOHN Doe", 3050, today));
}

// Alone at the table the visit's wallet is saved as it is, whatever the record began with.
TEST_F(SamePlayerTest, AVisitAloneSavesItsWalletExactlyBesideAHugeStart) {
  for (const float start : {1.35e35f, 3.0e38f, -2.5e30f}) {
    SCOPED_TRACE(start);
    dir.write("PLAYERS.DAT", record("JOHN Doe", start));
    accounts::AccountFile file(path, true);
    file.open_account("JOHN Doe", today);
    file.save_account(100, "03-16-1997");
    EXPECT_EQ(record_at(accounts(), 1), record("JOHN Doe", 100, "03-16-1997"));
  }
}

}  // namespace
