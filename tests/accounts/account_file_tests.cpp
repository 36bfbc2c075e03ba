// Finding, creating and saving a caller's record in the account file, and the
// ways opening or writing it fails.
#include "accounts/account_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <filesystem>
#include <vector>

#include "account_bytes.h"
#include "account_rig.h"
#include "platform/files/record_file.h"

namespace {

using account_bytes::record;
using account_bytes::record_at;
using account_rig::failure_code;

class AccountFileTest : public account_rig::AccountsTest {};

TEST_F(AccountFileTest, FirstCallerOfMissingOrEmptyFileGetsRecordOne) {
  for (bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "empty file" : "missing file");
    std::filesystem::remove(path);
    if (exists) dir.write("PLAYERS.DAT", "");
    accounts::AccountFile file(path, false);
    file.open_account("JOHN Doe", today);
    EXPECT_EQ(file.record_no(), 1u);
    EXPECT_EQ(file.wallet(), 3000.0f);
    // Written at once, before any save, so a visit cut short still leaves it.
    EXPECT_EQ(accounts(), record("JOHN Doe", 3000, "03-15-1997"));
  }
}

TEST_F(AccountFileTest, ReturningPlayerIsFoundAndSavedInPlace) {
  const std::string before =
      record("ANN Lee", 10) + record("JOHN Doe", 1234.5f, "07-04-1996", "xyz123") + record("BOB Ray", 50);
  dir.write("PLAYERS.DAT", before);
  {
    accounts::AccountFile file(path, true);
    file.open_account("JOHN Doe", today);
    EXPECT_EQ(file.record_no(), 2u);
    EXPECT_EQ(file.wallet(), 1234.5f);
    EXPECT_EQ(accounts(), before);  // finding writes nothing

    file.save_account(999.25f, "12-31-2024");
    file.close();
    EXPECT_FALSE(file.is_open());
  }
  const std::string after = accounts();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(record_at(after, 1), record_at(before, 1));
  EXPECT_EQ(record_at(after, 2), record("JOHN Doe", 999.25f, "12-31-2024", "      "));
  EXPECT_EQ(record_at(after, 3), record_at(before, 3));

  accounts::AccountFile again(path, false);
  again.open_account("JOHN Doe", today);
  EXPECT_EQ(again.record_no(), 2u);
  EXPECT_EQ(again.wallet(), 999.25f);
}

struct ChoiceCase {
  const char* what;
  std::vector<std::string> names;  // the records already in the file
  std::string key;
  std::uint32_t record_no;  // where the caller's record is found or made
  bool found;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) {
  *out << c.what;
}

class RecordChoice : public account_rig::AccountsTest, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(RecordChoice, FindsTheExactNameOrPlacesTheNewPlayer) {
  const ChoiceCase& c = GetParam();
  SCOPED_TRACE(c.what);
  std::string before;
  for (const std::string& name : c.names) before += record(name, 77);
  dir.write("PLAYERS.DAT", before);

  accounts::AccountFile file(path, false);
  file.open_account(c.key, today);
  EXPECT_EQ(file.record_no(), c.record_no);
  EXPECT_EQ(file.wallet(), c.found ? 77.0f : 3000.0f);

  const std::string after = accounts();
  ASSERT_EQ(after.size(), std::max(before.size(), std::size_t{c.record_no} * 45));
  for (std::size_t n = 1; n <= after.size() / 45; ++n) {
    SCOPED_TRACE(n);
    if (n == c.record_no && !c.found) {
      EXPECT_EQ(record_at(after, n), record(c.key, 3000, "03-15-1997"));
    } else {
      EXPECT_EQ(record_at(after, n), record_at(before, n));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordChoice,
    testing::Values(
        ChoiceCase{"no free record: appended", {"ANN Lee", "BOB Ray", "CAT Kim"}, "JOHN Doe", 4, false},
        ChoiceCase{"free record reused", {"ANN Lee", "BOB%Ray", "CAT Kim"}, "JOHN Doe", 2, false},
        ChoiceCase{"the later of two free records", {"%", "BOB Ray", "CAT Kim%"}, "JOHN Doe", 3, false},
        ChoiceCase{"a match wins over a free record", {"%", "JOHN Doe", "%"}, "JOHN Doe", 2, true},
        ChoiceCase{"JOHN Doe is not JOHN Doerr", {"JOHN Doerr"}, "JOHN Doe", 2, false},
        ChoiceCase{"JOHN Doerr is not JOHN Doe", {"JOHN Doe"}, "JOHN Doerr", 2, false},
        ChoiceCase{"case matters", {"JOHN DOE", "john doe"}, "JOHN Doe", 3, false},
        ChoiceCase{"single-word name", {"JOHNNY", "JOHN Doe", "JOHN "}, "JOHN ", 3, true},
        ChoiceCase{"a mark in the name's last place",
                   {"ANN Lee", std::string(24, 'B') + "%", "CAT Kim"},
                   "JOHN Doe",
                   2,
                   false},
        ChoiceCase{
            "the name's last place tells", {"JOHN Doe" + std::string(16, ' ') + "x"}, "JOHN Doe", 2, false}));

TEST_F(AccountFileTest, AMarkOutsideTheNameFreesNoRecord) {
  // A "%" in every byte of the wallet, the date and the reserved field.
  const std::string marked = record("ANN Lee", std::bit_cast<float>(0x25252525u), "%%%%%%%%%%", "%%%%%%");
  dir.write("PLAYERS.DAT", marked);
  accounts::AccountFile file(path, false);
  file.open_account("JOHN Doe", today);
  EXPECT_EQ(file.record_no(), 2u);
  EXPECT_EQ(record_at(accounts(), 1), marked);
}

TEST_F(AccountFileTest, LongAndFullLengthKeysAreFoundOnTheNextVisit) {
  for (const std::string key : {"JOHN ", "ABCDEFGHIJKL Mnopqrstuvwx", "ABCDEFGHIJKLMNOPQRS Tuvwxyzabcdef"}) {
    SCOPED_TRACE(key);
    std::filesystem::remove(path);
    {
      accounts::AccountFile file(path, false);
      file.open_account(key, today);
      file.save_account(4321, today);
    }
    accounts::AccountFile file(path, false);
    file.open_account(key, today);
    EXPECT_EQ(file.record_no(), 1u);
    EXPECT_EQ(file.wallet(), 4321.0f);
    EXPECT_EQ(accounts(), record(key.substr(0, 25), 4321, today));
  }
}

TEST_F(AccountFileTest, PartialTailIsNoRecordAndIsNeverCut) {
  const std::string tail = record("JOHN Doe", 9999).substr(0, 44);
  const std::string before = record("ANN Lee", 10) + record("BOB Ray", 20);

  dir.write("PLAYERS.DAT", before + tail);
  {
    accounts::AccountFile file(path, false);
    file.open_account("JOHN Doe", today);
    EXPECT_EQ(file.record_no(), 3u);
    EXPECT_EQ(file.wallet(), 3000.0f);
  }
  EXPECT_EQ(accounts(), before + record("JOHN Doe", 3000, today));

  // A save touches only the caller's record; bytes past the last whole record stay.
  dir.write("PLAYERS.DAT", before + tail);
  accounts::AccountFile file(path, false);
  file.open_account("BOB Ray", today);
  file.save_account(25, today);
  EXPECT_EQ(accounts(), record("ANN Lee", 10) + record("BOB Ray", 25, today) + tail);
}

TEST_F(AccountFileTest, MissingDirectoryFailsWithFileNotFound) {
  const std::string missing = dir.file("NODIR/PLAYERS.DAT");
  EXPECT_EQ(failure_code([&] { accounts::AccountFile file(missing, false); }),
            platform::failure_file_not_found);
  EXPECT_FALSE(dir.exists("NODIR"));
}

TEST_F(AccountFileTest, ReadOnlyFileFailsWithPermissionDeniedAndStaysAsItWas) {
  const std::string before = record("JOHN Doe", 1500);
  dir.write("PLAYERS.DAT", before);
  fakes::FaultyDisk disk;
  disk.faults.fail(platform::DiskCall::open_records, path, EACCES);
  EXPECT_EQ(failure_code([&] {
              accounts::AccountFile file(disk, path, true);
              file.open_account("MARY Smith", today);
            }),
            platform::failure_permission);
  EXPECT_EQ(accounts(), before);
}

TEST_F(AccountFileTest, LockHeldByAnotherNodeFailsWithPermissionDeniedAndWritesNothing) {
  const platform::LockWait no_wait{std::chrono::milliseconds(0)};
  dir.write("PLAYERS.DAT", record("JOHN Doe", 1500));
  accounts::AccountFile visiting(path, true, no_wait);
  visiting.open_account("JOHN Doe", today);

  // A node in mid-visit holds no lock between its steps.
  accounts::AccountFile other(path, true, no_wait);
  other.open_account("MARY Smith", today);
  EXPECT_EQ(other.record_no(), 2u);

  // Another open of the file in this very process, as a node inside its search.
  platform::RecordFile node(path);
  platform::FileLock held = node.lock(platform::LockKind::exclusive, {});
  const std::string during = accounts();
  accounts::AccountFile late(path, true, no_wait);
  try {
    late.open_account("BOB Ray", today);
    ADD_FAILURE() << "found an account through a held lock";
  } catch (const platform::RuntimeFailure& failure) {
    EXPECT_EQ(failure.code(), platform::failure_permission);
    EXPECT_NE(std::string(failure.what()).find("file locked"), std::string::npos) << failure.what();
  }
  EXPECT_EQ(failure_code([&] { visiting.save_account(2000, today); }), platform::failure_permission);
  EXPECT_EQ(accounts(), during);

  held.release();
  late.open_account("BOB Ray", today);
  EXPECT_EQ(late.record_no(), 3u);
  visiting.save_account(2000, today);
  EXPECT_EQ(record_at(accounts(), 1), record("JOHN Doe", 2000, today));
}

TEST_F(AccountFileTest, AReturningPlayerIsFoundBesideANodeReadingTheFile) {
  const platform::LockWait no_wait{std::chrono::milliseconds(0)};
  const std::string before = record("ANN Lee", 10) + record("JOHN Doe", 1500);
  dir.write("PLAYERS.DAT", before);
  // Another node reads the whole file, as the high rollers rebuild does.
  platform::RecordFile node(path);
  const platform::FileLock reading = node.lock(platform::LockKind::shared, {});

  accounts::AccountFile returning(path, true, no_wait);
  returning.open_account("JOHN Doe", today);
  EXPECT_EQ(returning.record_no(), 2u);
  EXPECT_EQ(returning.wallet(), 1500.0f);
  // Claiming a record for a new player, and saving, wait for the reader to finish.
  accounts::AccountFile newcomer(path, true, no_wait);
  EXPECT_EQ(failure_code([&] { newcomer.open_account("BOB Ray", today); }), platform::failure_permission);
  EXPECT_EQ(failure_code([&] { returning.save_account(2000, today); }), platform::failure_permission);
  EXPECT_EQ(accounts(), before);
}

}  // namespace
