// A season whose disk fails at one call: the tool says which call on which file, and
// until the last season is kept whole the player file, the screens and the log are
// as they were and no folder is left in the archive. The log is written last, after
// the season is made, so its failure is said beside a season made.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "accounts/account_bytes.h"
#include "platform/os/clock.h"
#include "support/fake_disk.h"
#include "support/temp_dir.h"
#include "tools/players/players_tool.h"

namespace {

using account_bytes::record;
using platform::DiskCall;

// Runs the players tool in process on a disk with one fault set, then compares its exit status,
// both output streams and the files on disk with a table row. run_on builds the argument list and
// gathers the results in Outcome, while replaced fills in the paths a row can only name by
// placeholder. Each row gets its own temporary home and archive, so no row sees files left by
// another.
struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
};

// `args` is taken by value because its strings own the writable memory that argv points into.
Outcome run_on(const platform::Disk& disk, std::vector<std::string> args) {
  // The program name goes in before any pointer is taken, since inserting moves the strings and
  // would leave earlier pointers dangling.
  args.insert(args.begin(), "dicey-players");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  // The closing null is not counted in argc: the season call below passes 6 arguments in an array
  // of 7 pointers.
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Outcome r;
  r.status = players::run_tool(static_cast<int>(args.size()), argv.data(), disk);
  // Text still sitting in a stream's buffer has to be pushed out while the capture is on, or it
  // would be missing from the result.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  r.out = testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

// Pads to the two digits of a dated folder name: 7 gives "07" and 12 gives "12".
std::string two(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

std::string replaced(std::string text, const std::string& mark, const std::string& by) {
  // The search goes on after the inserted text, so a mark inside `by` is not replaced again.
  // `mark` must not be empty, as an empty one is found everywhere and the loop would not end.
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size())) {
    text.replace(at, mark.size(), by);
  }
  return text;
}

TEST(SeasonFaults, AFailureBeforeTheLastSeasonIsKeptChangesNothingAndTheLogsFailureIsSaidBesideTheSeason) {
  // One player stands above the fresh $3000 and one below, so a restart shows as a change in both
  // directions.
  const std::string before = record("JOHN Doe", 5000, "07-04-2025") + record("ANN Lee", 40);
  const std::string after = record("JOHN Doe", 3000, "07-04-2025") + record("ANN Lee", 3000);
  // Copied into a string, since a later strerror call may overwrite the text it returned.
  const std::string no_space = std::strerror(ENOSPC);
  // {home} and {folder} stand for the door's home and the season's dated folder.
  const struct {
    const char* where;
    DiskCall call;
    // May hold placeholders, because the temporary folders do not exist yet when the table is
    // built.
    const char* path;
    int err;
    std::string said;  // on the standard error
    bool made;         // the season started all the same
  } cases[] = {
      {"the season's folder cannot be made", DiskCall::make_dir, "{folder}", EACCES,
       "dicey-players: the last season could not be kept: make {folder}: " +
           std::string(std::strerror(EACCES)) + "; nothing changed\n",
       false},
      {"the player file's copy cannot be made", DiskCall::replace, "{folder}/PLAYERS.DAT", ENOSPC,
       "dicey-players: the last season could not be kept: create {folder}/PLAYERS.DAT: " + no_space +
           "; nothing changed\n",
       false},
      {"the player file's copy cannot be put in place", DiskCall::commit, "{folder}/PLAYERS.DAT", ENOSPC,
       "dicey-players: the last season could not be kept: replace {folder}/PLAYERS.DAT: " + no_space +
           "; nothing changed\n",
       false},
      {"hicard.scr cannot be read", DiskCall::read, "{home}/hicard.scr", EIO,
       "dicey-players: the last season could not be kept: open {home}/hicard.scr: " +
           std::string(std::strerror(EIO)) + "; nothing changed\n",
       false},
      {"the last copy cannot be put in place", DiskCall::commit, "{folder}/league.scr", ENOSPC,
       "dicey-players: the last season could not be kept: replace {folder}/league.scr: " + no_space +
           "; nothing changed\n",
       false},
      {"the log cannot be appended to", DiskCall::append, "{home}/DICEY.LOG", ENOSPC,
       "dicey-players: the change is made, but the log {home}/DICEY.LOG failed: append DICEY.LOG: " +
           no_space + "\n",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    fakes::TempDir home;
    fakes::TempDir archive;
    home.write("PLAYERS.DAT", before);
    home.write("hicard.scr", "last season's high rollers\r\n");
    home.write("league.scr", "last season's league\r\n");
    platform::SystemClock clock;
    const platform::Date today = clock.today();
    const std::string day = std::to_string(today.year) + "-" + two(today.month) + "-" + two(today.day);
    // Faults match on the exact path string, so the archive's links are resolved here to get the
    // spelling expected in the fault and in the messages.
    const std::string folder = std::filesystem::canonical(archive.path()).string() + "/" + day;
    const auto placed = [&](const std::string& text) {
      return replaced(replaced(text, "{home}", home.path()), "{folder}", folder);
    };
    fakes::FaultyDisk disk;
    disk.faults.fail(c.call, placed(c.path), c.err);

    const Outcome r = run_on(disk, {"--home", home.path(), "season", "--archive", archive.path()});

    EXPECT_EQ(r.err, placed(c.said));
    // This holds for the finished season too: the fault stops the append before it reaches the
    // real disk, so the log is not even created.
    EXPECT_FALSE(home.exists("DICEY.LOG")) << "a line is appended whole or not at all";
    EXPECT_EQ(home.read("league.scr"), "last season's league\r\n");
    if (!c.made) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(home.read("PLAYERS.DAT"), before);
      EXPECT_EQ(home.read("hicard.scr"), "last season's high rollers\r\n");
      // For the row that fails on the last copy, this means the copies made before it are gone as
      // well.
      EXPECT_TRUE(std::filesystem::is_empty(archive.path())) << "no folder, no copy, no temporary file";
      continue;
    }
    // A log failure alone does not change the exit status; it shows only on the standard error.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Kept PLAYERS.DAT, hicard.scr, league.scr in " + folder +
                         "\nStarted 2 players afresh with $3000\n");
    EXPECT_EQ(home.read("PLAYERS.DAT"), after);
    // The archive must hold the balances from before the restart, not the fresh ones.
    EXPECT_EQ(archive.read(day + "/PLAYERS.DAT"), before);
    EXPECT_EQ(archive.read(day + "/hicard.scr"), "last season's high rollers\r\n");
    EXPECT_EQ(archive.read(day + "/league.scr"), "last season's league\r\n");
  }
}

}  // namespace
