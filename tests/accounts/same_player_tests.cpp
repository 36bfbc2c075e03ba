// One player at one table: while a visit sits at a player's record, another visit of
// that player is turned away and writes nothing; a wallet the sysop sets meanwhile is
// kept with the visit's own result added; and no save stores a wallet below 0.
#include <gtest/gtest.h>

#include <memory>

#include "account_bytes.h"
#include "account_rig.h"
#include "accounts/account_file.h"
#include "accounts/player_admin.h"

namespace {

using account_bytes::record;
using account_bytes::record_at;

class SamePlayerTest : public account_rig::AccountsTest {
 protected:
  void set(const char* name, float wallet) {
    accounts::PlayerAdmin(path, dir.file("hicard.scr")).set_wallet(accounts::keys_for_name(name), wallet);
  }
};

TEST_F(SamePlayerTest, ASecondVisitWhileTheFirstSitsIsTurnedAwayAndWritesNothing) {
  struct Case {
    const char* name;
    std::string seed;
    std::uint32_t record_no;
  };
  const std::string others = record("ANN Lee", 10) + record("%GONE", 0);
  for (const Case& c :
       {Case{"returning", others + record("JOHN Doe", 1500), 3}, Case{"new, into the free record", others, 2},
        Case{"new, appended", record("ANN Lee", 10), 2}}) {
    SCOPED_TRACE(c.name);
    dir.write("PLAYERS.DAT", c.seed);
    accounts::AccountFile first(path, true);
    ASSERT_TRUE(first.open_account("JOHN Doe", today));
    ASSERT_EQ(first.record_no(), c.record_no);
    const std::string seated = accounts();

    accounts::AccountFile second(path, true);
    EXPECT_FALSE(second.open_account("JOHN Doe", today));
    EXPECT_EQ(second.record_no(), 0u);
    EXPECT_EQ(accounts(), seated);

    // Other players sit down beside the first as before.
    accounts::AccountFile other(path, true);
    EXPECT_TRUE(other.open_account("ANN Lee", today));

    const float start = first.wallet();
    first.save_account(start + 100, today);
    first.close();
    accounts::AccountFile third(path, true);
    ASSERT_TRUE(third.open_account("JOHN Doe", today));
    EXPECT_EQ(third.record_no(), c.record_no);
    EXPECT_EQ(third.wallet(), start + 100);
  }
}

// The seat goes with the visit, however it ends: a door that is killed holds nothing.
TEST_F(SamePlayerTest, ASeatEndsWithTheVisitThatHeldIt) {
  dir.write("PLAYERS.DAT", record("JOHN Doe", 1500));
  {
    accounts::AccountFile gone(path, true);
    ASSERT_TRUE(gone.open_account("JOHN Doe", today));
  }
  accounts::AccountFile next(path, true);
  EXPECT_TRUE(next.open_account("JOHN Doe", today));
}

TEST_F(SamePlayerTest, ASetDuringTheVisitIsKeptWithTheVisitsChangeAndNoSaveGoesBelowZero) {
  struct Case {
    const char* name;
    float start;
    float set;  // by the sysop during the visit; negative for none
    float change;
    float saved;
  };
  for (const Case c : {
           Case{"set higher, then a win", 3000, 5000, 100, 5100},
           Case{"set higher, then a loss", 3000, 5000, -250, 4750},
           Case{"set below the visit's loss", 3000, 50, -100, 0},
           Case{"set to 0, then a loss", 88, 0, -34, 0},
           Case{"set to 0, then a win", 88, 0, 34, 34},
           Case{"a wallet below 0 from before, alone", -57, -1, 0, 0},
       }) {
    SCOPED_TRACE(c.name);
    dir.write("PLAYERS.DAT", record("ANN Lee", 10) + record("JOHN Doe", c.start));
    accounts::AccountFile visit(path, true);
    ASSERT_TRUE(visit.open_account("JOHN Doe", today));
    if (c.set >= 0) set("JOHN DOE", c.set);
    EXPECT_EQ(visit.save_account(c.start + c.change, "03-16-1997"), c.saved);
    EXPECT_EQ(accounts(), record("ANN Lee", 10) + record("JOHN Doe", c.saved, "03-16-1997"));
  }
}

TEST_F(SamePlayerTest, AVisitThatSavesTwiceCountsItsChangeOnce) {
  dir.write("PLAYERS.DAT", record("JOHN Doe", 3000));
  accounts::AccountFile mine(path, true);
  ASSERT_TRUE(mine.open_account("JOHN Doe", today));
  mine.save_account(3100, today);
  set("JOHN DOE", 1000);
  mine.save_account(3150, today);  // 50 more since the last save
  EXPECT_EQ(accounts(), record("JOHN Doe", 1050, today));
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
