// The sysop's changes to the player file: amounts and dates as typed, the door's key
// for a typed name, and changes that leave the file as the door would have it (whole
// records, the free mark the door reuses, the high rollers screen the door writes).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "account_bytes.h"
#include "account_rig.h"
#include "accounts/account_file.h"
#include "accounts/player_admin.h"
#include "platform/files/record_file.h"

namespace {

using account_bytes::record;
using account_bytes::record_at;

TEST(WalletAmount, TakesOnlyAFiniteNumberTheRecordCanHold) {
  const float largest = std::numeric_limits<float>::max();
  const struct {
    const char* text;
    std::optional<float> value;
  } cases[] = {
      {"0", 0.0f},
      {"3000", 3000.0f},
      {"12.5", 12.5f},
      {"3.5e3", 3500.0f},
      {".5", 0.5f},
      {"3.4028234e38", largest},
      {"3.4028235e38", largest},  // its shortest text, as a listing prints it
      {"3.4028236e38", std::nullopt},
      {"nan", std::nullopt},
      {"NaN", std::nullopt},
      {"inf", std::nullopt},
      {"-1", std::nullopt},
      {"-0", std::nullopt},
      {"+5", std::nullopt},
      {"1e40", std::nullopt},
      {"3.5e38", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"5 ", std::nullopt},
      {" 5", std::nullopt},
      {"0x10", std::nullopt},
      {"1e", std::nullopt},
      {".", std::nullopt},
      {"5$", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(accounts::wallet_amount(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(DateValue, TakesOnlyADayOfTheCalendar) {
  const std::optional<platform::Date> leap_day = accounts::date_value("02-29-2024");
  ASSERT_TRUE(leap_day);
  EXPECT_EQ(leap_day->month, 2);
  EXPECT_EQ(leap_day->day, 29);
  EXPECT_EQ(leap_day->year, 2024);
  for (const char* bad : {"02-29-2023", "13-01-2020", "00-10-2020", "04-31-2020", "1-1-2020", "01/01/2020",
                          "01-01-20", "2020-01-01", "ab-cd-efgh", ""}) {
    EXPECT_FALSE(accounts::date_value(bad)) << bad;
  }
}

TEST(KeysForName, BuildTheDoorsKeyAsTypedAndInCapitals) {
  EXPECT_EQ(accounts::keys_for_name("JOHN DOE"), std::vector<std::string>{"JOHN Doe"});
  // PCBoard keeps names in capitals, so a name typed in small letters still finds its player.
  const std::vector<std::string> small = accounts::keys_for_name("john doe");
  ASSERT_EQ(small.size(), 2u);
  EXPECT_EQ(small[1], "JOHN Doe");
  EXPECT_EQ(accounts::keys_for_name("  JOHN VAN DOE  "), std::vector<std::string>{"JOHN Van@doe"});
  EXPECT_EQ(accounts::keys_for_name("CHER"), std::vector<std::string>{"CHER "});
  EXPECT_TRUE(accounts::keys_for_name("   ").empty());
}

class PlayerAdminTest : public account_rig::AccountsTest {
 protected:
  accounts::PlayerAdmin admin(platform::LockWait wait = {}) { return {path, hicard, wait}; }

  // The screen the door itself writes for the file as it now stands.
  std::string door_screen() {
    const std::string door_hicard = dir.file("door.scr");
    accounts::AccountFile file(path, true);
    file.update_high_rollers(door_hicard, [] {});
    return dir.read("door.scr");
  }

  const std::string hicard = dir.file("hicard.scr");
};

TEST_F(PlayerAdminTest, ListsPlayersRichestFirstWithoutFreeRecords) {
  dir.write("PLAYERS.DAT", record("ANN Lee", 10) + record("%", 9000) + record("JOHN Doe", 500) +
                               record("BOB Ray", 500) +
                               record("EVE Kay", std::numeric_limits<float>::quiet_NaN()));
  std::vector<std::string> names;
  std::vector<std::uint64_t> numbers;
  for (const accounts::PlayerEntry& p : admin().players()) {
    names.push_back(accounts::shown_name(p.record.player_name));
    numbers.push_back(p.record_no);
  }
  // Equal wallets keep file order; a wallet that is no number counts as none.
  EXPECT_EQ(names, (std::vector<std::string>{"JOHN Doe", "BOB Ray", "ANN Lee", "EVE Kay"}));
  EXPECT_EQ(numbers, (std::vector<std::uint64_t>{3, 4, 1, 5}));
}

// The listing reads the records again a slice at a time, with no lock held between
// slices: a player freed meanwhile is left out, a wallet changed shows as it is now.
TEST_F(PlayerAdminTest, ListingGoesOnBesideChangesBetweenSlices) {
  dir.write("PLAYERS.DAT", record("ANN Lee", 10) + record("JOHN Doe", 500) + record("BOB Ray", 300) +
                               record("EVE Kay", 200));
  accounts::PlayerAdmin lister = admin();
  int between = 0;
  lister.between_slices(1, [&] {
    if (++between != 1) return;
    const platform::RecordFile node(path);
    EXPECT_NO_THROW(node.lock(platform::LockKind::exclusive, {std::chrono::milliseconds(0)}));
    admin().remove(accounts::keys_for_name("BOB RAY"));
    admin().set_wallet(accounts::keys_for_name("EVE KAY"), 7);
  });
  std::vector<std::string> listed;
  lister.each_player([&](const accounts::PlayerEntry& p) {
    listed.push_back(accounts::shown_name(p.record.player_name) + " " +
                     std::to_string(static_cast<int>(p.record.player_wallet)));
  });
  EXPECT_EQ(listed, (std::vector<std::string>{"JOHN Doe 500", "EVE Kay 7", "ANN Lee 10"}));
}

TEST_F(PlayerAdminTest, SetWritesOnlyTheWalletAndRebuildsTheScreenAsTheDoorDoes) {
  const std::string before =
      record("ANN Lee", 10) + record("JOHN Doe", 3000, "07-04-1996", "xyz123") + record("BOB Ray", 50);
  dir.write("PLAYERS.DAT", before);
  const accounts::PlayerEntry was = admin().set_wallet(accounts::keys_for_name("john doe"), 75.5f);
  EXPECT_EQ(was.record_no, 2u);
  EXPECT_EQ(was.record.player_wallet, 3000.0f);
  EXPECT_EQ(accounts(), record("ANN Lee", 10) + record("JOHN Doe", 75.5f, "07-04-1996", "xyz123") +
                            record("BOB Ray", 50));
  EXPECT_EQ(dir.read("hicard.scr"), door_screen());
  EXPECT_NE(dir.read("hicard.scr").find("  1- JOHN Doe                 $ 75.5\r\n"), std::string::npos);
}

TEST_F(PlayerAdminTest, RemovedRecordIsTheOneTheDoorGivesTheNextNewPlayer) {
  dir.write("PLAYERS.DAT", record("ANN Lee", 10) + record("JOHN Doe", 3000) + record("BOB Ray", 50));
  admin().remove(accounts::keys_for_name("JOHN DOE"));
  EXPECT_EQ(accounts().size(), 3 * accounts::record_length);
  EXPECT_EQ(dir.read("hicard.scr"), door_screen());
  EXPECT_EQ(dir.read("hicard.scr").find("JOHN"), std::string::npos);

  accounts::AccountFile door(path, true);
  door.open_account("NEW Comer", today);
  EXPECT_EQ(door.record_no(), 2u);
  EXPECT_EQ(record_at(accounts(), 2), record("NEW Comer", 3000, today));
}

TEST_F(PlayerAdminTest, AChangeDuringAnotherPlayersVisitSurvivesThatVisitsSave) {
  dir.write("PLAYERS.DAT", record("ANN Lee", 10) + record("JOHN Doe", 3000, "07-04-1996"));
  accounts::AccountFile node(path, true);  // ANN's visit holds the file open from start to leaving
  node.open_account("ANN Lee", today);
  admin().set_wallet(accounts::keys_for_name("JOHN DOE"), 7777);
  node.save_account(25, today);
  node.update_high_rollers(hicard, [] {});
  EXPECT_EQ(accounts(), record("ANN Lee", 25, today) + record("JOHN Doe", 7777, "07-04-1996"));
  EXPECT_NE(dir.read("hicard.scr").find("  1- JOHN Doe                 $ 7777\r\n"), std::string::npos);
}

TEST_F(PlayerAdminTest, PurgeFreesOnlyPlayersLastSeenBeforeTheDay) {
  dir.write("PLAYERS.DAT", record("OLD One", 10, "12-31-2019") + record("SAME Day", 20, "01-01-2020") +
                               record("NEW One", 30, "06-15-2021") + record("ODD Date", 40, "garbage!!!") +
                               record("OLD Two", 50, "03-03-1999"));
  const accounts::PurgeResult result = admin().purge_before(*accounts::date_value("01-01-2020"));
  EXPECT_EQ(result.freed, 2u);
  EXPECT_EQ(result.undated, 1u);
  std::vector<std::string> kept;
  for (const accounts::PlayerEntry& p : admin().players())
    kept.push_back(accounts::shown_name(p.record.player_name));
  EXPECT_EQ(kept, (std::vector<std::string>{"ODD Date", "NEW One", "SAME Day"}));
  EXPECT_EQ(dir.read("hicard.scr"), door_screen());
}

// A purge frees in slices, each under a lock of its own: between two slices a node can
// take the lock at once, and a player who saved or sat down there keeps the record.
TEST_F(PlayerAdminTest, PurgeLetsNodesInBetweenSlicesAndKeepsWhoCameBack) {
  dir.write("PLAYERS.DAT", record("OLD One", 10, "12-31-2019") + record("OLD Two", 20, "03-03-1999") +
                               record("OLD Three", 30, "03-03-1999") + record("OLD Four", 40, "03-03-1999"));
  accounts::PlayerAdmin purge = admin();
  std::optional<accounts::AccountFile> seated;
  int between = 0;
  // Slices of one record: the read (one block), three hooks among the four seats looked
  // at, then three among the four records freed; the visits come after the first freed.
  purge.between_slices(1, [&] {
    if (++between != 4) return;
    const platform::RecordFile node(path);
    EXPECT_NO_THROW(node.lock(platform::LockKind::exclusive, {std::chrono::milliseconds(0)}));
    accounts::AccountFile visit(path, true);
    ASSERT_TRUE(visit.open_account("OLD Two", today));
    visit.save_account(77, today);
    seated.emplace(path, true);
    ASSERT_TRUE(seated->open_account("OLD Three", today));
  });
  const accounts::PurgeResult result = purge.purge_before(*accounts::date_value("01-01-2020"));
  EXPECT_EQ(between, 6);
  EXPECT_EQ(result.freed, 2u);
  EXPECT_EQ(record_at(accounts(), 2), record("OLD Two", 77, today));
  EXPECT_EQ(record_at(accounts(), 3), record("OLD Three", 30, "03-03-1999"));
  EXPECT_EQ(record_at(accounts(), 4).substr(0, 1), "%");
  EXPECT_EQ(dir.read("hicard.scr"), door_screen());
}

TEST_F(PlayerAdminTest, RefusedChangeLeavesEveryByte) {
  const std::string before = record("ANN Lee", 10) + record("%", 0) + record("JOHN Doe", 3000);
  dir.write("PLAYERS.DAT", before);
  const struct {
    const char* what;
    std::vector<std::string> keys;
  } cases[] = {
      {"a player not there", accounts::keys_for_name("JANE ROE")},
      {"a longer name", accounts::keys_for_name("JOHN DOERR")},
      // The free mark in a typed name must not pick out the free record.
      {"the free mark", accounts::keys_for_name("%")},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(admin().set_wallet(c.keys, 1), accounts::NoSuchPlayer) << c.what;
    EXPECT_THROW(admin().remove(c.keys), accounts::NoSuchPlayer) << c.what;
    EXPECT_EQ(accounts(), before) << c.what;
  }
  EXPECT_FALSE(dir.exists("hicard.scr"));
}

TEST_F(PlayerAdminTest, ANodeHoldingTheLockMakesAChangeWaitAndThenRefuse) {
  const std::string before = record("JOHN Doe", 3000);
  dir.write("PLAYERS.DAT", before);
  const platform::RecordFile node(path);
  const platform::FileLock held = node.lock(platform::LockKind::exclusive, {});
  const platform::LockWait no_wait{std::chrono::milliseconds(0)};
  EXPECT_THROW(admin(no_wait).set_wallet(accounts::keys_for_name("JOHN DOE"), 1), accounts::AdminRefusal);
  EXPECT_THROW(admin(no_wait).purge_before(*accounts::date_value("01-01-2030")), accounts::AdminRefusal);
  EXPECT_THROW(admin(no_wait).players(), accounts::AdminRefusal);
  EXPECT_EQ(accounts(), before);
}

TEST_F(PlayerAdminTest, AMissingPlayerFileIsRefusedAndNotCreated) {
  EXPECT_THROW(admin(), accounts::AdminRefusal);
  EXPECT_FALSE(dir.exists("PLAYERS.DAT"));
}

TEST_F(PlayerAdminTest, APlayerFileThisUserMayNotWriteIsRefusedAndLeftAlone) {
  const std::string before = record("JOHN Doe", 3000);
  dir.write("PLAYERS.DAT", before);
  fakes::FaultyDisk disk;
  disk.faults.fail(platform::DiskCall::open_records, path, EACCES);
  try {
    const accounts::PlayerAdmin opened(disk, path, hicard);
    ADD_FAILURE() << "opened a player file this user may not write";
  } catch (const accounts::AdminRefusal& refusal) {
    EXPECT_NE(std::string(refusal.what()).find("the door's user"), std::string::npos) << refusal.what();
  }
  EXPECT_EQ(accounts(), before);
}

TEST_F(PlayerAdminTest, RunByRootTheNewScreenBelongsToTheOwnerOfThePlayerFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files as another user";
  dir.write("PLAYERS.DAT", record("JOHN Doe", 3000));
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  admin().set_wallet(accounts::keys_for_name("JOHN DOE"), 10);
  struct stat st {};
  ASSERT_EQ(::stat(hicard.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
}

TEST_F(PlayerAdminTest, AScreenThatCannotBeWrittenRefusesTheChangeFirst) {
  const std::string before = record("JOHN Doe", 3000);
  dir.write("PLAYERS.DAT", before);
  // A folder this user may not write in.
  fakes::FaultyDisk disk;
  disk.faults.fail(platform::DiskCall::replace, hicard, EACCES);
  EXPECT_THROW(accounts::PlayerAdmin(disk, path, hicard).set_wallet(accounts::keys_for_name("JOHN DOE"), 1),
               accounts::AdminRefusal);
  EXPECT_EQ(accounts(), before);
  EXPECT_FALSE(dir.exists("hicard.scr"));
}

}  // namespace

namespace {

TEST(GivenWallet, AddsOrTakesTheAmountNeverBelowZeroNorPastTheLargest) {
  const float largest = std::numeric_limits<float>::max();
  const struct {
    const char* typed;
    float stored;
    std::optional<float> wallet;  // nothing: refused
  } cases[] = {
      {"500", 3000, 3500.0f},
      {"+500", 3000, 3500.0f},
      {"-500", 3000, 2500.0f},
      {"-5000", 3000, 0.0f},
      {"-0", 3000, 3000.0f},
      {"0.5", 0, 0.5f},
      {"100", std::numeric_limits<float>::quiet_NaN(), 100.0f},  // a wallet that is no number holds none
      {"3.4028235e38", 0, largest},
      {"3.4028235e38", 3.0e38f, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<double> amount = accounts::signed_amount(c.typed);
    ASSERT_TRUE(amount) << c.typed;
    EXPECT_EQ(accounts::given_wallet(c.stored, *amount), c.wallet) << c.typed << " to " << c.stored;
  }
  for (const char* bad : {"", "-", "+-5", "--5", "- 5", "5-", "nan", "-inf", "$5"}) {
    EXPECT_FALSE(accounts::signed_amount(bad)) << '"' << bad << '"';
  }
}

TEST_F(PlayerAdminTest, GiveChangesOnlyTheWalletAndRefusesPastTheLargest) {
  const std::string before = record("ANN Lee", 10) + record("JOHN Doe", 3000, "07-04-1996", "xyz123");
  dir.write("PLAYERS.DAT", before);
  const accounts::PlayerEntry was = admin().give(accounts::keys_for_name("JOHN DOE"), -3500);
  EXPECT_EQ(was.record_no, 2u);
  EXPECT_EQ(was.record.player_wallet, 3000.0f);
  EXPECT_EQ(accounts(), record("ANN Lee", 10) + record("JOHN Doe", 0, "07-04-1996", "xyz123"));
  admin().give(accounts::keys_for_name("ANN LEE"), 15.5);
  EXPECT_EQ(accounts(), record("ANN Lee", 25.5f) + record("JOHN Doe", 0, "07-04-1996", "xyz123"));
  EXPECT_EQ(dir.read("hicard.scr"), door_screen());

  admin().give(accounts::keys_for_name("ANN LEE"), 3.0e38);
  const std::string now = accounts();
  EXPECT_THROW(admin().give(accounts::keys_for_name("ANN LEE"), 3.0e38), accounts::AdminRefusal);
  EXPECT_THROW(admin().give(accounts::keys_for_name("JANE ROE"), 5), accounts::NoSuchPlayer);
  EXPECT_EQ(accounts(), now);
}

TEST_F(PlayerAdminTest, ARenamedPlayerIsFoundByTheDoorUnderTheNewName) {
  dir.write("PLAYERS.DAT", record("ANN Lee", 10) + record("JOHN Doe", 700, "07-04-1996", "xyz123"));
  const accounts::PlayerEntry was =
      admin().rename(accounts::keys_for_name("JOHN DOE"), "JACK Doe", accounts::keys_for_name("JACK DOE"));
  EXPECT_EQ(was.record_no, 2u);
  EXPECT_EQ(accounts(), record("ANN Lee", 10) + record("JACK Doe", 700, "07-04-1996", "xyz123"));
  EXPECT_EQ(dir.read("hicard.scr"), door_screen());

  accounts::AccountFile door(path, true);
  ASSERT_TRUE(door.open_account("JACK Doe", today));
  EXPECT_EQ(door.record_no(), 2u);
  EXPECT_EQ(door.wallet(), 700.0f);
}

TEST_F(PlayerAdminTest, ARenameToANameAPlayerHoldsIsRefused) {
  const std::string before = record("ANN Lee", 10) + record("JOHN Doe", 700);
  dir.write("PLAYERS.DAT", before);
  const struct {
    const char* typed;
    std::uint64_t holder;
  } cases[] = {{"ANN LEE", 1}, {"ann lee", 1}, {"JOHN DOE", 2}};
  for (const auto& c : cases) {
    try {
      admin().rename(accounts::keys_for_name("JOHN DOE"), accounts::keys_for_name(c.typed).back(),
                     accounts::keys_for_name(c.typed));
      ADD_FAILURE() << c.typed << " renamed over a player";
    } catch (const accounts::NameTaken& taken) {
      EXPECT_EQ(taken.holder().record_no, c.holder) << c.typed;
    }
  }
  EXPECT_EQ(accounts(), before);
  EXPECT_FALSE(dir.exists("hicard.scr"));
}

TEST_F(PlayerAdminTest, ShowAndTheChangesThatWouldLoseASeatTellAPlayerAtTheTable) {
  const std::string before = record("ANN Lee", 10, "01-01-2019") + record("JOHN Doe", 700, "01-01-2019");
  dir.write("PLAYERS.DAT", before);
  accounts::AccountFile node(path, true);
  ASSERT_TRUE(node.open_account("JOHN Doe", today));
  const std::vector<std::string> john = accounts::keys_for_name("JOHN DOE");

  EXPECT_TRUE(admin().show(john).at_the_table);
  EXPECT_EQ(admin().show(john).entry.record_no, 2u);
  EXPECT_FALSE(admin().show(accounts::keys_for_name("ANN LEE")).at_the_table);
  EXPECT_THROW(admin().rename(john, "JACK Doe", accounts::keys_for_name("JACK DOE")), accounts::AtTheTable);
  EXPECT_THROW(admin().remove(john, accounts::Run::dry), accounts::AtTheTable);
  EXPECT_THROW(admin().purge_before(*accounts::date_value("01-01-2020"), accounts::Run::dry),
               accounts::AtTheTable);
  EXPECT_EQ(accounts(), before);
}

TEST_F(PlayerAdminTest, ADryRunSaysWhatItWouldFreeAndChangesNothing) {
  const std::string before = record("OLD One", 10, "12-31-2019") + record("NEW One", 30, "06-15-2021") +
                             record("OLD Two", 50, "03-03-1999");
  dir.write("PLAYERS.DAT", before);
  const accounts::PlayerEntry would = admin().remove(accounts::keys_for_name("NEW ONE"), accounts::Run::dry);
  EXPECT_EQ(would.record_no, 2u);
  const accounts::PurgeResult purge =
      admin().purge_before(*accounts::date_value("01-01-2020"), accounts::Run::dry);
  EXPECT_EQ(purge.freed, 2u);
  ASSERT_EQ(purge.players.size(), 2u);
  EXPECT_EQ(purge.players[0].record_no, 1u);
  EXPECT_EQ(purge.players[1].record_no, 3u);
  EXPECT_EQ(accounts(), before);
  EXPECT_FALSE(dir.exists("hicard.scr"));
}

// What a season's archive is handed: the file as it stood, read through the reader.
std::string read_whole(const accounts::PlayerAdmin::FileReader& read) {
  std::string bytes;
  std::vector<char> block(7);  // a block that splits records, as a large file's would
  for (std::uint64_t offset = 0;;) {
    const std::size_t got = read(offset, block);
    bytes.append(block.data(), got);
    offset += got;
    if (got < block.size()) return bytes;
  }
}

TEST_F(PlayerAdminTest, ASeasonKeepsTheFileFirstThenStartsEveryPlayerAfresh) {
  const std::string before = record("ANN Lee", 10, "01-01-2019", "xyz123") + record("%", 99) +
                             record("JOHN Doe", 7000, "07-04-1996") +
                             record("EVE Kay", std::numeric_limits<float>::quiet_NaN());
  dir.write("PLAYERS.DAT", before);
  std::string kept;
  const accounts::SeasonResult result = admin().start_season(
      3000, [&](const accounts::PlayerAdmin::FileReader& read) { kept = read_whole(read); });
  EXPECT_EQ(kept, before);
  EXPECT_EQ(result.players, 3u);
  EXPECT_TRUE(result.seated.empty());
  EXPECT_EQ(accounts(), record("ANN Lee", 3000, "01-01-2019", "xyz123") + record("%", 99) +
                            record("JOHN Doe", 3000, "07-04-1996") + record("EVE Kay", 3000));
  EXPECT_EQ(dir.read("hicard.scr"), door_screen());
}

TEST_F(PlayerAdminTest, ASeasonWhoseArchiveFailsOrThatIsADryRunChangesNothing) {
  const std::string before = record("ANN Lee", 10) + record("JOHN Doe", 7000);
  dir.write("PLAYERS.DAT", before);
  const auto refuse = [](const accounts::PlayerAdmin::FileReader&) {
    throw accounts::AdminRefusal("the archive is full");
  };
  EXPECT_THROW(admin().start_season(3000, refuse), accounts::AdminRefusal);
  bool kept = false;
  const accounts::SeasonResult dry = admin().start_season(
      3000, [&](const accounts::PlayerAdmin::FileReader&) { kept = true; }, accounts::Run::dry);
  EXPECT_EQ(dry.players, 2u);
  EXPECT_FALSE(kept);
  EXPECT_EQ(accounts(), before);
  EXPECT_FALSE(dir.exists("hicard.scr"));
}

// A visit that began in the old season saves its own winnings or losses onto the new
// season's wallet, whatever it began with.
TEST_F(PlayerAdminTest, AVisitAtTheTableDuringASeasonSavesItsChangeOntoTheNewWallet) {
  const struct {
    float began;
    float ends;
    float saved;
  } cases[] = {{7000, 7200, 3200}, {7000, 2000, 0}, {3000, 3100, 3100}, {500, 450, 2950}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.began);
    dir.write("PLAYERS.DAT", record("ANN Lee", 10) + record("JOHN Doe", c.began));
    accounts::AccountFile node(path, true);
    ASSERT_TRUE(node.open_account("JOHN Doe", today));
    const accounts::SeasonResult season =
        admin().start_season(3000, [](const accounts::PlayerAdmin::FileReader&) {});
    EXPECT_EQ(season.seated, std::vector<std::string>{"JOHN Doe"});
    EXPECT_EQ(node.save_account(c.ends, today), c.saved);
    EXPECT_EQ(accounts(), record("ANN Lee", 3000) + record("JOHN Doe", c.saved, today));
  }
}

}  // namespace
