// Records whose wallet is no finite number: the caller plays with no money, the
// high rollers list leaves them out, and the record's other bytes stay as stored.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "account_bytes.h"
#include "account_rig.h"
#include "accounts/account_file.h"

namespace {

using account_bytes::record;

struct HostileCase {
  const char* what;
  float wallet;
};

void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.what;
}

class HostileWallet : public account_rig::AccountsTest, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileWallet, CountsAsNoMoneyAndIsNotListed) {
  const HostileCase& c = GetParam();
  const std::string before =
      record("ANN Lee", 10) + record("JOHN Doe", c.wallet, "07-04-1996", "xyz123") + record("BOB Ray", 50);
  dir.write("PLAYERS.DAT", before);

  accounts::AccountFile file(path, false);
  file.open_account("JOHN Doe", today);
  EXPECT_EQ(file.record_no(), 2u);
  EXPECT_EQ(file.wallet(), 0.0f);
  EXPECT_EQ(accounts(), before);  // nothing else in the record is touched by finding it

  file.update_high_rollers(dir.file("hicard.scr"), [] {});
  EXPECT_EQ(dir.read("hicard.scr"),
            " \r\n \r\n"
            "LUCKY SEVENS  &  DICEY      HIGH ROLLERS\r\n"
            "----------------------------------------\r\n"
            "  1- BOB Ray                  $ 50\r\n"
            "  2- ANN Lee                  $ 10\r\n");
}

INSTANTIATE_TEST_SUITE_P(NotFinite, HostileWallet,
                         testing::Values(HostileCase{"nan", std::numeric_limits<float>::quiet_NaN()},
                                         HostileCase{"inf", std::numeric_limits<float>::infinity()},
                                         HostileCase{"minus_inf", -std::numeric_limits<float>::infinity()}),
                         [](const testing::TestParamInfo<HostileCase>& param) { return param.param.what; });

class HugeWallet : public account_rig::AccountsTest {};

TEST_F(HugeWallet, IsKeptAsStoredAndTopsTheList) {
  const float huge = std::numeric_limits<float>::max();
  dir.write("PLAYERS.DAT", record("JOHN Doe", huge) + record("ANN Lee", 10));
  accounts::AccountFile file(path, false);
  file.open_account("JOHN Doe", today);
  EXPECT_EQ(file.wallet(), huge);
  file.update_high_rollers(dir.file("hicard.scr"), [] {});
  EXPECT_NE(dir.read("hicard.scr").find("  1- JOHN Doe                 $ "), std::string::npos)
      << dir.read("hicard.scr");
}

}  // namespace
