// The high rollers screen rebuilt from the account file: its exact bytes, the
// order of the ranking, and its replacement as a whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "account_bytes.h"
#include "account_rig.h"
#include "accounts/account_file.h"

namespace {

using account_bytes::padded;
using account_bytes::record;
using account_rig::failure_code;

const std::string header =
    " \r\n"
    " \r\n"
    "LUCKY SEVENS  &  DICEY      HIGH ROLLERS\r\n"
    "----------------------------------------\r\n";

class HighRollersTest : public account_rig::AccountsTest {
 protected:
  // Rebuilds the screen from an account file of `records`; counts the empty lines shown.
  std::string rebuild(const std::string& records) {
    dir.write("PLAYERS.DAT", records);
    accounts::AccountFile file(path, true);
    file.update_high_rollers(hicard, [this] { ++empty_lines; });
    EXPECT_TRUE(file.is_open());
    return dir.read("hicard.scr");
  }

  const std::string hicard = dir.file("hicard.scr");
  int empty_lines = 0;
};

TEST_F(HighRollersTest, ThreePlayersByteForByte) {
  const std::string screen =
      rebuild(record("JOHN Doe", 3000) + record("MARY Smith", 3500) + record("BOB Jones", 120));
  EXPECT_EQ(screen, header +
                        "  1- MARY Smith               $ 3500\r\n"
                        "  2- JOHN Doe                 $ 3000\r\n"
                        "  3- BOB Jones                $ 120\r\n");
  EXPECT_EQ(empty_lines, 1);
}

TEST_F(HighRollersTest, NoRecordsGiveTheFourHeaderLines) {
  EXPECT_EQ(rebuild(""), header);
  EXPECT_EQ(empty_lines, 1);
}

TEST_F(HighRollersTest, TiesKeepFileOrderAndEmptyWalletsStayOut) {
  // A free record still counts; a partial record at the end does not.
  const std::string tail = record("TAIL", 99999).substr(0, 44);
  const std::string screen = rebuild(record("ANN", 500) + record("BOB", 0) + record("CAT", 500) +
                                     record("%DAN", 1234.5f) + record("EVE", -5) + tail);
  EXPECT_EQ(screen, header + "  1- " + padded("%DAN", 25) + "$ 1234.5\r\n" + "  2- " + padded("ANN", 25) +
                        "$ 500\r\n" + "  3- " + padded("CAT", 25) + "$ 500\r\n");
}

TEST_F(HighRollersTest, TwelvePlayersListTheTenLargest) {
  std::string records;
  for (int w : {700, 1200, 100, 400, 900, 1100, 200, 300, 1000, 500, 800, 600}) {
    records += record("P" + std::to_string(w), static_cast<float>(w));
  }
  std::string expected = header;
  for (int n = 1; n <= 10; ++n) {
    const int w = 1300 - 100 * n;
    expected += (n < 10 ? "  " : " ") + std::to_string(n) + "- " + padded("P" + std::to_string(w), 25) +
                "$ " + std::to_string(w) + "\r\n";
  }
  const std::string screen = rebuild(records);
  EXPECT_EQ(screen, expected);
  EXPECT_NE(screen.find("\r\n 10- P300                     $ 300\r\n"), std::string::npos);
}

TEST_F(HighRollersTest, OldScreenStaysWholeUntilTheNewOneIsComplete) {
  const std::string old_screen = std::string(2000, 'x');
  dir.write("hicard.scr", old_screen);
  dir.write("PLAYERS.DAT", record("JOHN Doe", 3000));
  accounts::AccountFile file(path, true);

  // Shown in the middle of the writing, the way a lost caller ends it there.
  struct LineLost {};
  EXPECT_THROW(file.update_high_rollers(hicard,
                                        [&] {
                                          EXPECT_EQ(dir.read("hicard.scr"), old_screen);
                                          throw LineLost{};
                                        }),
               LineLost);
  EXPECT_EQ(dir.read("hicard.scr"), old_screen);

  file.update_high_rollers(hicard, [&] { EXPECT_EQ(dir.read("hicard.scr"), old_screen); });
  EXPECT_EQ(dir.read("hicard.scr"), header + "  1- JOHN Doe                 $ 3000\r\n");

  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"PLAYERS.DAT", "hicard.scr"}));
}

TEST_F(HighRollersTest, ScreenThatCannotBeWrittenFailsAndLeavesTheFilesAsTheyWere) {
  const std::string records = record("JOHN Doe", 3000);
  dir.write("PLAYERS.DAT", records);
  dir.write("hicard.scr", "old");
  // A folder this user may not write in.
  fakes::FaultyDisk disk;
  disk.faults.fail(platform::DiskCall::replace, dir.file("hicard.scr"), EACCES);

  accounts::AccountFile file(disk, path, true);
  EXPECT_EQ(
      failure_code([&] { file.update_high_rollers(dir.file("nodir/hicard.scr"), [&] { ++empty_lines; }); }),
      platform::failure_file_not_found);
  EXPECT_EQ(failure_code([&] { file.update_high_rollers(dir.file("hicard.scr"), [&] { ++empty_lines; }); }),
            platform::failure_permission);
  EXPECT_EQ(empty_lines, 0);
  EXPECT_EQ(dir.read("hicard.scr"), "old");
  EXPECT_EQ(dir.read("PLAYERS.DAT"), records);
  EXPECT_FALSE(dir.exists("nodir"));
}

}  // namespace
