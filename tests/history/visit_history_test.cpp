// DICEY.DB on a real file: the rows a visit leaves, the schema's migrations, and a file
// that cannot be written, which stops the recording and never reaches the game.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "history/database.h"
#include "history/visit_history.h"
#include "history_rows.h"
#include "support/temp_dir.h"

namespace {

using history::VisitHistory;
using table::BetKind;
using table::Made;
using table::Result;

const history::VisitStart start{"JOHN DOE", "node2", "1997-03-15 09:05:30", 3000};

// A hand that sevens out, then the first throw of the next.
void play_two_hands(VisitHistory& visit) {
  visit.thrown({3, 4, 0, Made::natural});
  visit.settled({BetKind::pass_line, 10, 20, Result::won});
  visit.settled({BetKind::field, 5, 0, Result::lost});
  visit.thrown({2, 2, 0, Made::point_set});
  visit.thrown({6, 1, 4, Made::seven_out});
  visit.settled({BetKind::big_8, 7, 0, Result::lost});
  visit.thrown({1, 1, 0, Made::craps});
}

TEST(VisitHistory, KeepsTheVisitItsThrowsAndSettlementsInTheOrderSeen) {
  fakes::TempDir dir;
  const std::string path = dir.file("DICEY.DB");
  {
    VisitHistory visit(path, start);
    play_two_hands(visit);
    visit.ended("1997-03-15 09:20:00", 3008, "quit");
    EXPECT_EQ(visit.failure(), "");
  }
  EXPECT_EQ(fakes::history_rows(path, "SELECT * FROM visits"),
            "1|JOHN DOE|node2|1997-03-15 09:05:30|1997-03-15 09:20:00|3000.0|3008.0|quit\n");
  EXPECT_EQ(fakes::history_rows(path, "SELECT * FROM throws ORDER BY number"),
            "1|1|1|3|4|0|natural\n"
            "1|2|1|2|2|0|point set\n"
            "1|3|1|6|1|4|seven-out\n"
            "1|4|2|1|1|0|craps\n");
  EXPECT_EQ(fakes::history_rows(path, "SELECT * FROM settlements ORDER BY throw, seq"),
            "1|1|1|pass_line|10|20|won\n"
            "1|1|2|field|5|0|lost\n"
            "1|3|1|big_8|7|0|lost\n");
  EXPECT_EQ(fakes::history_rows(path, "PRAGMA journal_mode"), "wal\n");

  // A second visit, as another node's, adds its own row beside the first.
  VisitHistory second(path, start);
  EXPECT_EQ(second.visit(), 2);
}

TEST(VisitHistory, RowsWaitForTheFlushSoALockHeldMeanwhileCostsNothing) {
  fakes::TempDir dir;
  const std::string path = dir.file("DICEY.DB");
  VisitHistory visit(path, start);
  // Held by another node for as long as the throws are told: with no wait allowed, a
  // write tried now would fail.
  auto other = std::make_unique<history::Database>(path, 0);
  other->execute("BEGIN EXCLUSIVE");
  visit.sealed(1, "abc");
  play_two_hands(visit);
  visit.unsealed(1, "def");
  EXPECT_EQ(visit.failure(), "");
  other->execute("COMMIT");
  other.reset();
  EXPECT_EQ(fakes::history_rows(path, "SELECT count(*) FROM throws"), "0\n");

  visit.flush();
  EXPECT_EQ(visit.failure(), "");
  EXPECT_EQ(fakes::history_rows(path, "SELECT number, hand, made FROM throws ORDER BY number"),
            "1|1|natural\n2|1|point set\n3|1|seven-out\n4|2|craps\n");
  EXPECT_EQ(fakes::history_rows(path, "SELECT throw, seq, kind FROM settlements ORDER BY throw, seq"),
            "1|1|pass_line\n1|2|field\n3|1|big_8\n");
  EXPECT_EQ(fakes::history_rows(path, "SELECT hand, seal, secret FROM hands"), "1|abc|def\n");
  // The visit's end comes after every row still waiting.
  visit.thrown({4, 3, 0, Made::natural});
  visit.ended("1997-03-15 09:20:00", 3008, "quit");
  EXPECT_EQ(fakes::history_rows(path, "SELECT count(*), (SELECT ending FROM visits) FROM throws"),
            "5|quit\n");
}

TEST(VisitHistory, MigratesAnOlderFileKeepingItsRowsAndRefusesANewerOne) {
  fakes::TempDir dir;
  const std::string path = dir.file("DICEY.DB");
  {
    // A file as the first schema left it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(
                  db,
                  "CREATE TABLE visits (id INTEGER PRIMARY KEY, player TEXT NOT NULL, node TEXT NOT NULL,"
                  " started TEXT NOT NULL, ended TEXT, wallet_start REAL, wallet_end REAL, ending TEXT);"
                  "CREATE TABLE throws (visit INTEGER, number INTEGER, hand INTEGER, first_die INTEGER,"
                  " second_die INTEGER, point_before INTEGER, made TEXT, PRIMARY KEY (visit, number));"
                  "CREATE TABLE settlements (visit INTEGER, throw INTEGER, seq INTEGER, kind TEXT,"
                  " stake INTEGER, returned INTEGER, result TEXT, PRIMARY KEY (visit, throw, seq));"
                  "INSERT INTO visits VALUES (1, 'OLD ONE', '-', '1996-01-01 10:00:00', NULL, 5, NULL, NULL);"
                  "PRAGMA user_version=1;",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  {
    VisitHistory visit(path, start);
    visit.sealed(1, "abc");
    EXPECT_EQ(visit.failure(), "");
    EXPECT_EQ(visit.visit(), 2);
  }
  EXPECT_EQ(fakes::history_rows(path, "PRAGMA user_version"), std::to_string(history::schema_version) + "\n");
  EXPECT_EQ(fakes::history_rows(path, "SELECT player FROM visits ORDER BY id"), "OLD ONE\nJOHN DOE\n");
  EXPECT_EQ(fakes::history_rows(path, "SELECT * FROM hands"), "2|1|abc|\n");
  // The last throws at the table are found by the visits' start, not by sorting them all.
  EXPECT_EQ(fakes::history_rows(
                path, "SELECT count(*) FROM pragma_index_list('visits') WHERE name = 'visits_by_start'"),
            "1\n");

  {
    history::Database db(path, 1000);
    db.execute("PRAGMA user_version=99");
  }
  VisitHistory newer(path, start);
  EXPECT_NE(newer.failure().find("newer than this door's"), std::string::npos) << newer.failure();
  newer.thrown({3, 4, 0, Made::natural});
  EXPECT_EQ(fakes::history_rows(path, "SELECT count(*) FROM throws"), "0\n");
}

TEST(VisitHistory, AFileThatCannotBeWrittenStopsTheRecordingWithoutThrowing) {
  struct Case {
    const char* what;
    const char* name;
    std::function<void(const fakes::TempDir& dir)> spoil;
  };
  const Case cases[] = {
      {"damaged", "DICEY.DB",
       [](const fakes::TempDir& dir) { dir.write("DICEY.DB", std::string(4096, 'x')); }},
      {"no folder to make it in", "gone/DICEY.DB", [](const fakes::TempDir&) {}},
  };
  for (const Case& c : cases) {
    fakes::TempDir dir;
    const std::string path = dir.file(c.name);
    c.spoil(dir);
    VisitHistory visit(path, start);
    play_two_hands(visit);
    visit.ended("1997-03-15 09:20:00", 3008, "quit");
    EXPECT_NE(visit.failure(), "") << c.what;
  }
}

TEST(VisitHistory, ALockHeldTooLongStopsTheRecordingAndKeepsWhatCameBefore) {
  fakes::TempDir dir;
  const std::string path = dir.file("DICEY.DB");
  VisitHistory visit(path, start);
  visit.thrown({3, 4, 0, Made::natural});

  visit.flush();

  history::Database other(path, 0);
  other.execute("BEGIN EXCLUSIVE");
  visit.thrown({2, 2, 0, Made::point_set});
  visit.flush();
  EXPECT_NE(visit.failure().find("locked"), std::string::npos) << visit.failure();
  other.execute("COMMIT");

  // Given up for the visit: no later throw is kept out of turn.
  visit.thrown({6, 1, 4, Made::seven_out});
  visit.flush();
  EXPECT_EQ(fakes::history_rows(path, "SELECT number FROM throws"), "1\n");
}

// Nodes released at one moment on a home with no DICEY.DB yet: each sets up the new
// file or finds it set up, and none loses its visit to the others' lock. A race, so it
// is run in many rounds; one lost visit a round was common before.
TEST(VisitHistory, NodesOpeningANewFileAtOnceAllKeepTheirVisits) {
  constexpr int rounds = 20;
  constexpr int nodes = 16;
  for (int round = 0; round < rounds; ++round) {
    fakes::TempDir dir;
    const std::string path = dir.file("DICEY.DB");
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int node = 0; node < nodes; ++node) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(gate[1]);
        char go = 0;
        // Released together when the gate closes.
        [[maybe_unused]] const ssize_t n = ::read(gate[0], &go, 1);
        VisitHistory visit(path, start);
        visit.thrown({3, 4, 0, Made::natural});
        visit.ended("1997-03-15 09:20:00", 3000, "quit");
        ::_exit(visit.failure().empty() ? 0 : 1);
      }
      children.push_back(child);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    int lost = 0;
    for (const pid_t child : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++lost;
    }
    ASSERT_EQ(lost, 0) << "round " << round;
    EXPECT_EQ(fakes::history_rows(path, "SELECT count(*) FROM visits"), std::to_string(nodes) + "\n")
        << "round " << round;
  }
}

}  // namespace
