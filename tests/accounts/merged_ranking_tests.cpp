// The high rollers screen a visit writes from the ranking its search made, with its
// own save merged in, against a full rebuild of the file afterwards: other nodes and
// the sysop's tool write between the visit's search and its save, and the screen is
// still exactly the file's top ten.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "account_bytes.h"
#include "account_rig.h"
#include "accounts/account_file.h"
#include "accounts/player_admin.h"
#include "accounts/top_wallets.h"
#include "accounts/user_keys.h"
#include "platform/files/file_stamp.h"

namespace {

using account_bytes::record;

struct MergeCase {
  std::string name;
  int players;       // P01, P02, ... with wallets that tie in places
  float own_wallet;  // what the visit of P05 saves
  // What others write between the visit's search and its save.
  std::function<void(const std::string& path, const std::string& tool_screen)> meanwhile;
};

void PrintTo(const MergeCase& c, std::ostream* os) {
  *os << c.name;
}

std::string player(int n) {
  return std::string(n < 10 ? "P0" : "P") + std::to_string(n);
}

void other_node_saves(const std::string& path, const std::string& key, float wallet) {
  accounts::AccountFile node(path, true);
  ASSERT_TRUE(node.open_account(key, "03-15-1997"));
  node.save_account(wallet, "03-15-1997");
}

class RankedVisitTest : public account_rig::AccountsTest {
 protected:
  // The file's stamp vouches for its bytes only once the clock tick it was written in
  // is over (a few milliseconds): the visit's search must find it so, or nothing is
  // merged and the case would show only the rebuild.
  void let_the_stamp_settle() {
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    timespec tick{};
    ::clock_getres(CLOCK_REALTIME_COARSE, &tick);
    for (int i = 0; i < 1000 && !platform::vouching_stamp(fd); ++i) ::nanosleep(&tick, nullptr);
    EXPECT_TRUE(platform::vouching_stamp(fd));
    ::close(fd);
  }
};

class MergedRankingTest : public RankedVisitTest, public testing::WithParamInterface<MergeCase> {};

// A keyed caller whose record the map names takes the host's new name: a write of the
// record between the visit's search and its save.
void keyed_caller_renamed_elsewhere(const std::string& path, const std::string&) {
  accounts::UserKeys(accounts::user_keys_path(path)).bind("8008", 8, accounts::name_field("P08"));
  accounts::AccountFile node(path, true);
  ASSERT_EQ(node.open_keyed_account("8008", "P08 RENAMED", "03-15-1997"), accounts::KeyedOpen::seated);
  node.save_account(70000, "03-15-1997");
}

TEST_P(MergedRankingTest, ScreenIsTheFilesTopTenAsAFullRebuildFindsIt) {
  const MergeCase& c = GetParam();
  std::string records;
  for (int n = 1; n <= c.players; ++n) {
    float wallet = static_cast<float>((n * 37) % 11 * 500);  // ties, and a few at 0
    std::string name = player(n);
    if (n == 7) name = "%FREE";
    records += record(name, wallet);
  }
  dir.write("PLAYERS.DAT", records);
  let_the_stamp_settle();

  const std::string screen = dir.file("hicard.scr");
  {
    accounts::AccountFile visit(path, true);
    ASSERT_TRUE(visit.open_account("P05", today));
    if (c.meanwhile) c.meanwhile(path, dir.file("tool.scr"));
    visit.save_account(c.own_wallet, today);
    visit.update_high_rollers(screen, [] {});
  }
  accounts::AccountFile rebuild(path, true);
  rebuild.update_high_rollers(dir.file("rebuilt.scr"), [] {});
  EXPECT_EQ(dir.read("hicard.scr"), dir.read("rebuilt.scr"));
}

const auto tool_sets = [](const char* key, float wallet) {
  return [=](const std::string& path, const std::string& tool_screen) {
    accounts::PlayerAdmin(path, tool_screen).set_wallet({key}, wallet);
  };
};

INSTANTIATE_TEST_SUITE_P(
    Interleaved, MergedRankingTest,
    testing::Values(
        MergeCase{"OwnWalletRisesToTheTop", 60, 99999, {}},
        MergeCase{"OwnWalletFallsOutOfTheTopTen", 60, 1, {}},
        MergeCase{"OwnWalletTiesOthersAndRanksByRecord", 60, 2500, {}},
        MergeCase{"OwnWalletGoesToNothing", 60, 0, {}}, MergeCase{"FewerPlayersThanTenPlaces", 4, 1, {}},
        MergeCase{"AnotherNodeSavesIntoTheTopTen", 60, 100,
                  [](const std::string& path, const std::string&) { other_node_saves(path, "P12", 60000); }},
        MergeCase{"AnotherNodeSavesOutOfTheTopTen", 60, 100,
                  [](const std::string& path, const std::string&) { other_node_saves(path, "P06", 1); }},
        MergeCase{
            "ANewPlayerTakesTheFreeRecord", 30, 100,
            [](const std::string& path, const std::string&) { other_node_saves(path, "NEW Player", 4000); }},
        MergeCase{"TheToolEmptiesATopWallet", 60, 4500, tool_sets("P06", 0)},
        MergeCase{"TheToolRaisesALowWallet", 60, 4500, tool_sets("P11", 8000)},
        MergeCase{"AKeyedCallerElsewhereTakesTheHostsNewName", 60, 100, keyed_caller_renamed_elsewhere},
        MergeCase{"TheToolFreesAPlayer", 60, 4500,
                  [](const std::string& path, const std::string& tool_screen) {
                    accounts::PlayerAdmin(path, tool_screen).remove({"P06"});
                  }}),
    [](const testing::TestParamInfo<MergeCase>& param_info) { return param_info.param.name; });

// A keyed visit: one whose record takes the host's new name under the exclusive lock,
// with no search to rank the file, and one found by name whose search ranks it. Either
// way the screen is the file's top ten, under the name the record holds now.
TEST_F(RankedVisitTest, AKeyedVisitsScreenIsTheFilesTopTenUnderTheNameItHoldsNow) {
  for (const bool key_in_map : {true, false}) {
    SCOPED_TRACE(key_in_map ? "the map names the record" : "found by name");
    std::string records;
    for (int n = 1; n <= 60; ++n) records += record(player(n), static_cast<float>((n * 37) % 11 * 500));
    dir.write("PLAYERS.DAT", records);
    std::filesystem::remove(accounts::user_keys_path(path));
    if (key_in_map)
      accounts::UserKeys(accounts::user_keys_path(path)).bind("5005", 5, accounts::name_field("P05"));
    let_the_stamp_settle();
    const std::string name = key_in_map ? "P05 RENAMED" : "P05";
    {
      accounts::AccountFile visit(path, true);
      ASSERT_EQ(visit.open_keyed_account("5005", name, today), accounts::KeyedOpen::seated);
      visit.save_account(99999, today);
      visit.update_high_rollers(dir.file("hicard.scr"), [] {});
    }
    EXPECT_EQ(account_bytes::record_at(accounts(), 5), record(name, 99999, today));
    accounts::AccountFile rebuild(path, true);
    rebuild.update_high_rollers(dir.file("rebuilt.scr"), [] {});
    EXPECT_EQ(dir.read("hicard.scr"), dir.read("rebuilt.scr"));
  }
}

// The ranking after one change after another, against a ranking made afresh from the
// records as they then stand: whenever the merged list still vouches for ten places, it
// is the same, and it never stops vouching before the first change. Emptying the richest
// one by one leaves holes only a scan can fill: then it must stop vouching.
TEST(TopWallets, MergedChangesRankAsAFreshScanUntilTheyCannotBeSure) {
  const auto bytes = [](const std::string& r) {
    return std::span<const char, accounts::record_length>(r.data(), accounts::record_length);
  };
  const auto fresh_screen = [&](const std::vector<std::string>& records) {
    accounts::HighRollers fresh;
    for (const std::string& r : records)
      fresh.consider(accounts::decode_wallet(bytes(r)), bytes(r).first<25>());
    return accounts::hicard_body(fresh);
  };
  std::mt19937 random(27);
  for (const bool richest_emptied : {false, true}) {
    for (int players : {5, 12, 60}) {
      SCOPED_TRACE(std::to_string(players) + (richest_emptied ? " emptied" : " random"));
      std::vector<std::string> records;
      for (int n = 1; n <= players; ++n) {
        const float wallet =
            richest_emptied ? static_cast<float>(n * 100) : static_cast<float>(random() % 8 * 100);
        records.push_back(record(player(n), wallet));
      }
      accounts::TopWallets top;
      for (std::size_t i = 0; i < records.size(); ++i) top.consider(i + 1, bytes(records[i]));
      bool stopped = false;
      for (int change = 0; change < 200 && !stopped; ++change) {
        std::size_t at = random() % records.size();
        float wallet = random() % 3 == 0 ? static_cast<float>(random() % 9 * 100) : 50.0f;
        if (richest_emptied) {
          at = records.size() - 1 - static_cast<std::size_t>(change) % records.size();
          wallet = 0;
        }
        records[at] = record(change % 5 == 0 ? "%" : player(static_cast<int>(at) + 1), wallet);
        top.changed(at + 1, wallet, bytes(records[at]).first<25>());
        const std::optional<accounts::HighRollers> merged = top.high_rollers();
        if (change == 0) {
          ASSERT_TRUE(merged);
        }
        stopped = !merged;
        if (merged) {
          EXPECT_EQ(accounts::hicard_body(*merged), fresh_screen(records)) << "after change " << change;
        }
      }
      if (richest_emptied && players > static_cast<int>(accounts::TopWallets::depth)) {
        EXPECT_TRUE(stopped);
      }
    }
  }
}

}  // namespace
