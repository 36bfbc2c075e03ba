// Callers the host knows by a stable user key: the key finds the wallet whatever the
// alias is now, the record takes the new name only where no other record holds it, a
// record that is another key's is never played, and the sysop's tool keeps the map
// with the records it frees. Without a key no map is made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "account_bytes.h"
#include "account_rig.h"
#include "accounts/account_file.h"
#include "accounts/player_admin.h"
#include "accounts/user_keys.h"

namespace {

using account_bytes::padded;
using account_bytes::record;
using account_bytes::record_at;
using accounts::KeyedOpen;

const std::string alice_key = "550e8400-e29b-41d4-a716-446655440000";
const std::string bob_key = "1001";

class UserKeyTest : public account_rig::AccountsTest {
 protected:
  // One keyed visit that leaves with `wallet`; how it opened.
  KeyedOpen visit(const std::string& user_key, const std::string& name, float wallet = -1) {
    accounts::AccountFile account(path, true);
    const KeyedOpen opened = account.open_keyed_account(user_key, name, today);
    if (opened == KeyedOpen::seated && wallet >= 0) account.save_account(wallet, today);
    return opened;
  }
  std::string map_path() const { return dir.file("PLAYERS.KEY"); }
  std::string key_of(std::uint64_t record_no) const {
    const std::optional<accounts::KeyEntry> entry = accounts::UserKeys(map_path()).find_record(record_no);
    return entry ? entry->key : "";
  }
  accounts::PlayerAdmin admin() { return accounts::PlayerAdmin(path, dir.file("hicard.scr")); }
};

TEST(UserKeyValid, TakesOnlyShortPrintableAsciiWithoutBlanks) {
  // A key never names a file, so one that looks like a path is a key like any other.
  for (const std::string& key :
       {std::string("550e8400-e29b-41d4-a716-446655440000"), std::string("7"),
        std::string("user@host.example"), std::string("../PLAYERS"), std::string(64, 'k')})
    EXPECT_TRUE(accounts::user_key_valid(key)) << key;
  for (const std::string& key :
       {std::string(), std::string(65, 'k'), std::string("a b"), std::string("a\x1b[2J"),
        std::string("caf\xc3\xa9"), std::string("a\0b", 3), std::string("a\x7f")})
    EXPECT_FALSE(accounts::user_key_valid(key)) << key;
}

TEST(UserKeysPath, IsThePlayerFilesNameWithKeyForItsExtension) {
  EXPECT_EQ(accounts::user_keys_path("/bbs/dicey/PLAYERS.DAT"), "/bbs/dicey/PLAYERS.KEY");
  EXPECT_EQ(accounts::user_keys_path("players.dat"), "players.key");
  EXPECT_EQ(accounts::user_keys_path("/bbs/v1.2/PLAYERS"), "/bbs/v1.2/PLAYERS.KEY");
  EXPECT_EQ(accounts::user_keys_path("/bbs/MONEY.KEY"), "/bbs/MONEY.KEY.KEY");
}

TEST_F(UserKeyTest, ARenamedCallerKeepsTheirWalletAndTheRecordTakesTheNewName) {
  dir.write("PLAYERS.DAT", record("ANN Lee", 10));
  ASSERT_EQ(visit(alice_key, "ALICE Smith", 4200), KeyedOpen::seated);
  ASSERT_EQ(visit(alice_key, "ALICIA Smith", 4300), KeyedOpen::seated);

  const std::string file = accounts();
  ASSERT_EQ(file.size(), 90u);
  EXPECT_EQ(record_at(file, 1), record("ANN Lee", 10));
  EXPECT_EQ(record_at(file, 2), record("ALICIA Smith", 4300, today));
  EXPECT_EQ(key_of(2), alice_key);
  // The old name is nobody's now: a caller by that name is a new player.
  accounts::AccountFile other(path, true);
  ASSERT_TRUE(other.open_account("ALICE Smith", today));
  EXPECT_EQ(other.record_no(), 3u);
  EXPECT_EQ(other.wallet(), accounts::new_player_stake);
}

TEST_F(UserKeyTest, ANewNameAnotherRecordHoldsLeavesBothRecordsTheirNames) {
  dir.write("PLAYERS.DAT", record("BOB Jones", 700));
  ASSERT_EQ(visit(alice_key, "ALICE Smith", 4200), KeyedOpen::seated);
  {
    accounts::AccountFile account(path, true);
    ASSERT_EQ(account.open_keyed_account(alice_key, "BOB Jones", today), KeyedOpen::seated);
    EXPECT_EQ(account.record_no(), 2u);
    EXPECT_EQ(account.wallet(), 4200);
    account.save_account(4250, today);
  }
  EXPECT_EQ(accounts(), record("BOB Jones", 700) + record("ALICE Smith", 4250, today));
  EXPECT_EQ(key_of(2), alice_key);
}

TEST_F(UserKeyTest, ANameThatIsAnotherKeysRecordIsNotPlayed) {
  ASSERT_EQ(visit(bob_key, "BOB Jones", 700), KeyedOpen::seated);
  const std::string before = accounts();
  EXPECT_EQ(visit(alice_key, "BOB Jones", 9999), KeyedOpen::another_players);
  EXPECT_EQ(accounts(), before);
  EXPECT_EQ(key_of(1), bob_key);
  // Bob, renamed on the host since, still finds it.
  ASSERT_EQ(visit(bob_key, "ROBERT Jones", 800), KeyedOpen::seated);
  EXPECT_EQ(accounts(), record("ROBERT Jones", 800, today));
}

TEST_F(UserKeyTest, AKeyedPlayerAtTheTableTurnsASecondVisitAwayUnderEitherName) {
  ASSERT_EQ(visit(alice_key, "ALICE Smith", 4200), KeyedOpen::seated);
  accounts::AccountFile first(path, true);
  ASSERT_EQ(first.open_keyed_account(alice_key, "ALICE Smith", today), KeyedOpen::seated);
  const std::string seated = accounts();
  for (const char* name : {"ALICE Smith", "ALICIA Smith"}) {
    accounts::AccountFile second(path, true);
    EXPECT_EQ(second.open_keyed_account(alice_key, name, today), KeyedOpen::at_table) << name;
    EXPECT_EQ(accounts(), seated) << name;
  }
}

TEST_F(UserKeyTest, AnEntryWhoseRecordWasFreedBehindTheMapFindsByName) {
  ASSERT_EQ(visit(alice_key, "ALICE Smith", 4200), KeyedOpen::seated);
  // Freed by a program that knows nothing of the map, and taken by a new player.
  dir.write("PLAYERS.DAT", record("CAROL King", 50));
  ASSERT_EQ(visit(alice_key, "ALICIA Smith", 3100), KeyedOpen::seated);
  EXPECT_EQ(accounts(), record("CAROL King", 50) + record("ALICIA Smith", 3100, today));
  EXPECT_EQ(key_of(1), "");
  EXPECT_EQ(key_of(2), alice_key);

  // Freed and the entry made to match: a free record is still nobody's.
  dir.write("PLAYERS.DAT", record("%", 0));
  accounts::UserKeys(map_path()).bind(alice_key, 1, accounts::name_field("%"));
  accounts::AccountFile account(path, true);
  ASSERT_EQ(account.open_keyed_account(alice_key, "ALICIA Smith", today), KeyedOpen::seated);
  EXPECT_EQ(account.wallet(), accounts::new_player_stake);
}

TEST_F(UserKeyTest, AVisitWithoutAKeyMakesNoMap) {
  accounts::AccountFile account(path, true);
  ASSERT_TRUE(account.open_account("ALICE Smith", today));
  account.save_account(10, today);
  EXPECT_FALSE(std::filesystem::exists(map_path()));
}

TEST_F(UserKeyTest, TheSysopsToolListsKeysFreesThemWithTheRecordAndRenamesFollow) {
  ASSERT_EQ(visit(alice_key, "ALICE Smith", 4200), KeyedOpen::seated);
  ASSERT_EQ(visit(bob_key, "BOB Jones", 700), KeyedOpen::seated);
  {
    accounts::AccountFile plain(path, true);
    ASSERT_TRUE(plain.open_account("ANN Lee", today));
  }
  const std::vector<accounts::PlayerEntry> listed = admin().players();
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].user_key, alice_key);
  EXPECT_EQ(listed[1].user_key, "");
  EXPECT_EQ(listed[2].user_key, bob_key);

  // A record renamed without the map no longer counts as the key's; with it, it does.
  std::string file = accounts();
  file.replace(0, 25, padded("ALI Smith", 25));
  dir.write("PLAYERS.DAT", file);
  EXPECT_EQ(admin().players()[0].user_key, "");
  accounts::UserKeys(map_path()).rename_record(1, accounts::name_field("ALI Smith"));
  EXPECT_EQ(admin().players()[0].user_key, alice_key);
  // The tool's own rename takes the key along, and show tells it.
  admin().rename(accounts::keys_for_name("ALI SMITH"), "ALICE Smith", accounts::keys_for_name("ALICE SMITH"));
  EXPECT_EQ(admin().players()[0].user_key, alice_key);
  EXPECT_EQ(admin().show(accounts::keys_for_name("ALICE SMITH")).entry.user_key, alice_key);

  admin().remove(accounts::keys_for_name("BOB JONES"));
  EXPECT_EQ(key_of(2), "");
  admin().purge_before(*accounts::date_value("01-01-2100"));
  EXPECT_TRUE(accounts::UserKeys(map_path()).entries().empty());
  // A freed entry is taken again, so the map does not grow with every newcomer.
  const auto size = std::filesystem::file_size(map_path());
  ASSERT_EQ(visit("2002", "DAVE Brown", 10), KeyedOpen::seated);
  EXPECT_EQ(std::filesystem::file_size(map_path()), size);
}

// A purge in slices: a dry run frees nothing and keeps every key; for real, only the
// records it freed lose their keys, and a keyed player who saved between two slices
// keeps both record and key.
TEST_F(UserKeyTest, APurgeInSlicesDropsOnlyTheKeysOfTheRecordsItFreed) {
  ASSERT_EQ(visit(alice_key, "ALICE Smith", 4200), KeyedOpen::seated);
  ASSERT_EQ(visit(bob_key, "BOB Jones", 700), KeyedOpen::seated);
  ASSERT_EQ(visit("2002", "DAVE Brown", 10), KeyedOpen::seated);
  const platform::Date cutoff = *accounts::date_value("01-01-2100");
  const std::string before = accounts();

  const accounts::PurgeResult dry = admin().purge_before(cutoff, accounts::Run::dry);
  EXPECT_EQ(dry.freed, 3u);
  EXPECT_EQ(dry.players.size(), 3u);
  EXPECT_EQ(accounts(), before);
  EXPECT_EQ(accounts::UserKeys(map_path()).entries().size(), 3u);

  accounts::PlayerAdmin purge = admin();
  int between = 0;
  // Slices of one record: two hooks among the three seats, then one before each of the
  // last two records freed; Bob's visit comes before his record is looked at again.
  purge.between_slices(1, [&] {
    if (++between == 3) {
      EXPECT_EQ(visit(bob_key, "BOB Jones", 701), KeyedOpen::seated);
    }
  });
  const accounts::PurgeResult result = purge.purge_before(cutoff);
  EXPECT_EQ(between, 4);
  EXPECT_EQ(result.freed, 2u);
  ASSERT_EQ(result.players.size(), 2u);
  EXPECT_EQ(result.players[0].record.player_name, accounts::name_field("ALICE Smith"));
  EXPECT_EQ(result.players[1].record.player_name, accounts::name_field("DAVE Brown"));
  EXPECT_EQ(record_at(accounts(), 2), record("BOB Jones", 701, today));
  EXPECT_EQ(key_of(1), "");
  EXPECT_EQ(key_of(2), bob_key);
  EXPECT_EQ(key_of(3), "");
}

}  // namespace
