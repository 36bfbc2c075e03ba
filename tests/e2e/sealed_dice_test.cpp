// The real door with sealed dice and the history on, and dicey-stats verify on the
// DICEY.DB it leaves: the caller sees each hand's seal and then its secret, verify
// passes on the visit as played and names a throw changed in the database afterwards.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e/door_process.h"
#include "history/sealed_dice.h"

namespace {

const std::string prompt = "Select Bet  or  (?)  > ";

struct Ran {
  int status = -1;
  std::string out;
};

Ran run_stats(std::vector<std::string> args) {
  args.insert(args.begin(), DICEY_STATS_PATH);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  EXPECT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  Ran ran;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
    ran.out.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

void change(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST(SealedDiceVisit, VerifyPassesOnTheVisitAndNamesAThrowChangedAfterwards) {
  e2e::DoorProcess door({"--speed", "2400", "--name", "JANE ROE", "--first", "JANE"});
  door.dir().write("dicey.ini", "[history]\nrecord = on\nsealed_dice = on\n");
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  door.start(pair[1]);
  ::close(pair[1]);
  std::string seen = door.read_until(pair[0], prompt);
  // No bet is down, so no throw asks about free odds.
  for (int i = 0; i < 12; ++i) {
    door.send(pair[0], "t\r");
    seen += door.read_until(pair[0], prompt);
  }
  door.send(pair[0], "q\r");
  seen += door.read_until(pair[0], "Leaving The DICEY table");
  ASSERT_TRUE(door.drain_until_exit(pair[0], 30));
  ::close(pair[0]);

  // Every seal shown is the SHA-256 of a secret shown after it.
  const std::regex seal_line("Dice seal   ([0-9a-f]{64})"), secret_line("Dice secret ([0-9a-f]{64})");
  std::vector<std::string> seals, secrets;
  for (std::sregex_iterator it(seen.begin(), seen.end(), seal_line), end; it != end; ++it)
    seals.push_back((*it)[1]);
  for (std::sregex_iterator it(seen.begin(), seen.end(), secret_line), end; it != end; ++it)
    secrets.push_back((*it)[1]);
  ASSERT_FALSE(seals.empty()) << seen;
  ASSERT_EQ(secrets.size(), seals.size()) << seen;  // "q" opens the hand under way
  for (std::size_t i = 0; i < seals.size(); ++i)
    EXPECT_EQ(history::seal_of(*history::secret_from_hex(secrets[i])), seals[i]);

  const Ran passed = run_stats({"--home", door.dir().path(), "verify"});
  EXPECT_EQ(passed.status, 0) << passed.out;
  EXPECT_NE(passed.out.find("12 sealed throws of 1 visits checked, 0 not matching"), std::string::npos)
      << passed.out;

  change(door.dir().file("DICEY.DB"), "UPDATE throws SET first_die = first_die % 6 + 1 WHERE number = 5");
  const Ran failed = run_stats({"--home", door.dir().path(), "verify", "1"});
  EXPECT_EQ(failed.status, 1) << failed.out;
  EXPECT_NE(failed.out.find("visit 1 throw 5: kept as "), std::string::npos) << failed.out;
  EXPECT_NE(failed.out.find(", 1 not matching"), std::string::npos) << failed.out;
}

}  // namespace
