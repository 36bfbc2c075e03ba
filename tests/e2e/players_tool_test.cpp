// dicey-players as the sysop runs it, in a home folder beside the door: what it prints,
// its exit status, and that every refusal leaves the player file and the screen alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <sys/resource.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "e2e/door_process.h"
#include "json_reader.h"
#include "platform/files/record_file.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

std::string record(const std::string& name, float wallet, const std::string& date = "01-02-1996") {
  std::string bytes = name;
  bytes.resize(25, ' ');
  const auto bits = std::bit_cast<std::uint32_t>(wallet);
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((bits >> (8 * i)) & 0xff);
  return bytes + date + "      ";
}

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

class PlayersTool : public testing::Test {
 protected:
  PlayersTool() { home.write("PLAYERS.DAT", players); }

  // Starts the tool in the home; finish() collects what it said.
  pid_t start(std::vector<std::string> args) {
    args.insert(args.begin(), {DICEY_PLAYERS_PATH, "--home", home.path()});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = scratch.file("out"), err = scratch.file("err");
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  Outcome finish(pid_t pid) {
    Outcome result;
    int wstatus = 0;
    EXPECT_EQ(::waitpid(pid, &wstatus, 0), pid);
    if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    result.out = scratch.read("out");
    result.err = scratch.read("err");
    return result;
  }

  Outcome run(std::vector<std::string> args) { return finish(start(std::move(args))); }

  // As run, on a disk that takes no file past `bytes` (the file size limit, as a host
  // leaves its signal); what the tool says goes through pipes, which the limit spares.
  Outcome run_on_full_disk(std::vector<std::string> args, rlim_t bytes) {
    args.insert(args.begin(), {DICEY_PLAYERS_PATH, "--home", home.path()});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2], err[2];
    EXPECT_EQ(::pipe(out), 0);
    EXPECT_EQ(::pipe(err), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
      const rlimit limit{bytes, bytes};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::signal(SIGXFSZ, SIG_DFL);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    const auto drain = [](int fd) {
      std::string text;
      char buf[4096];
      for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
      ::close(fd);
      return text;
    };
    Outcome result;
    result.out = drain(out[0]);
    result.err = drain(err[0]);
    int wstatus = 0;
    EXPECT_EQ(::waitpid(pid, &wstatus, 0), pid);
    if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    return result;
  }

  void expect_untouched(const std::string& what) {
    EXPECT_EQ(home.read("PLAYERS.DAT"), players) << what;
    EXPECT_FALSE(home.exists("hicard.scr")) << what;
    EXPECT_FALSE(home.exists("DICEY.LOG")) << what << ": a refusal is no change to log";
  }

  fakes::TempDir home;
  fakes::TempDir scratch;
  const std::string players = record("JOHN Doe", 3000, "07-04-2025") + record("%", 0) +
                              record("BOB \x1b]0;owned\x07\"\\", 9000, "12-24-2026") + record("ANN Lee", 40);
};

TEST_F(PlayersTool, ListShowsNamesRichestFirstWithControlCodesEscaped) {
  const Outcome text = run({"list"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out.find('\x1b'), std::string::npos) << text.out;
  const std::size_t bob = text.out.find("BOB \\x1b]0;owned\\x07\"\\\\"), john = text.out.find("JOHN Doe"),
                    ann = text.out.find("ANN Lee");
  ASSERT_NE(bob, std::string::npos) << text.out;
  EXPECT_LT(bob, john);
  EXPECT_LT(john, ann);
  EXPECT_NE(text.out.find("$3000"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("07-04-2025"), std::string::npos) << text.out;

  const Outcome json = run({"list", "--json"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find(R"({"name": "BOB \u001b]0;owned\u0007\"\\", "wallet": 9000, "date": "12-24-2026")"),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find(R"({"name": "JOHN Doe", "wallet": 3000, "date": "07-04-2025")"), std::string::npos)
      << json.out;
  EXPECT_EQ(json.out.find("\"%"), std::string::npos) << "a free record is no player: " << json.out;
  EXPECT_EQ(json.out.front(), '[');
  EXPECT_FALSE(home.exists("hicard.scr"));
}

TEST_F(PlayersTool, ChangesRewriteTheRecordAndTheScreen) {
  const Outcome set = run({"set", "JOHN DOE", "12345.5"});
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(home.read("PLAYERS.DAT").substr(0, 45), record("JOHN Doe", 12345.5f, "07-04-2025"));
  EXPECT_NE(home.read("hicard.scr").find("  1- JOHN Doe                 $ 12345.5\r\n"), std::string::npos)
      << home.read("hicard.scr");

  const Outcome remove = run({"remove", "ann lee"});
  EXPECT_EQ(remove.status, 0) << remove.err;
  const Outcome purge = run({"purge", "--before", "01-01-2026"});
  EXPECT_EQ(purge.status, 0) << purge.err;
  EXPECT_NE(purge.out.find("Freed 1 player"), std::string::npos) << purge.out;
  const std::string file = home.read("PLAYERS.DAT");
  ASSERT_EQ(file.size(), players.size());
  EXPECT_EQ(file[0], '%');
  EXPECT_EQ(file.substr(90, 45), players.substr(90, 45));
  EXPECT_EQ(file[135], '%');
  const std::string screen = home.read("hicard.scr");
  EXPECT_NE(screen.find("  1- BOB "), std::string::npos) << screen;
  EXPECT_EQ(screen.find("  2- "), std::string::npos) << screen;
}

// The lines the tool added to the home's visit log, each without its CR LF, after the
// date and time that every line of the log begins with.
std::vector<std::string> logged_changes(const fakes::TempDir& home) {
  std::vector<std::string> lines;
  if (!home.exists("DICEY.LOG")) return lines;
  const std::string log = home.read("DICEY.LOG");
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t end = log.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF: " << log.substr(at);
      break;
    }
    const std::string line = log.substr(at, end - at);
    at = end + 2;
    EXPECT_GT(line.size(), 20u) << line;
    EXPECT_EQ(
        line.substr(2, 1) + line.substr(5, 1) + line.substr(10, 1) + line.substr(13, 1) + line.substr(16, 1),
        "-- ::")
        << line;
    if (line.find(" dicey-players: ") == 19) lines.push_back(line.substr(35));
  }
  return lines;
}

TEST_F(PlayersTool, EveryChangeIsOneLineInTheVisitLogWithTheWalletBeforeAndAfter) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> logged;
  } cases[] = {
      {{"set", "JOHN DOE", "12345.5"}, {"set JOHN Doe: wallet $3000 -> $12345.5"}},
      {{"give", "JOHN DOE", "-345.5"}, {"give JOHN Doe -$345.5: wallet $12345.5 -> $12000"}},
      {{"give", "ann lee", "+60"}, {"give ANN Lee +$60: wallet $40 -> $100"}},
      {{"give", "ANN LEE", "-1000"}, {"give ANN Lee -$1000: wallet $100 -> $0"}},
      {{"rename", "ANN LEE", "ANNE LEE"}, {"rename ANN Lee to ANNE Lee: wallet $0 -> $0"}},
      {{"show", "ANNE LEE"}, {}},
      {{"remove", "ANNE LEE", "--dry-run"}, {}},
      {{"purge", "--before", "01-01-2027", "--dry-run"}, {}},
      {{"remove", "ANNE LEE"}, {"remove ANNE Lee: record 4 freed, wallet $0 -> $0"}},
      {{"purge", "--before", "01-01-2027"},
       {"purge JOHN Doe (last visit 07-04-2025): record 1 freed, wallet $12000 -> $0",
        "purge BOB ?]0;owned?\"\\ (last visit 12-24-2026): record 3 freed, wallet $9000 -> $0"}},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    expected.insert(expected.end(), c.logged.begin(), c.logged.end());
    EXPECT_EQ(logged_changes(home), expected);
  }
}

TEST_F(PlayersTool, RefusalsSayWhyExitNonZeroAndChangeNothing) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"set", "JANE ROE", "5"}, "no player"},
      {{"remove", "JANE ROE"}, "no player"},
      {{"remove", "%"}, "no player"},
      {{"remove", "JOHN DOE\x1b[2J"}, "\\x1b[2J"},
      {{"remove", ""}, "name"},
      {{"remove", "JOHN " + std::string(100000, 'D')}, "no player"},
      {{"set", "JOHN \xff\xfe", "5"}, "no player"},
      {{"--home", home.file("gone"), "set", "JOHN DOE", "5"}, "no home folder"},
      {{"set", "JOHN DOE", "nan"}, "AMOUNT"},
      {{"set", "JOHN DOE", "-1"}, "AMOUNT"},
      {{"set", "JOHN DOE", "1e40"}, "AMOUNT"},
      {{"set", "JOHN DOE", "inf"}, "AMOUNT"},
      {{"set", "JOHN DOE", "lots"}, "AMOUNT"},
      {{"set", "JOHN DOE", ""}, "AMOUNT"},
      {{"purge", "--before", "2026-01-01"}, "MM-DD-YYYY"},
      {{"purge", "--before", "02-30-2026"}, "MM-DD-YYYY"},
      {{"purge"}, "--before"},
      {{"set", "JOHN DOE"}, "usage"},
      {{"frobnicate"}, "usage"},
      {{"show", "JANE ROE"}, "no player"},
      {{"give", "JANE ROE", "5"}, "no player"},
      {{"give", "JOHN DOE", "lots"}, "AMOUNT"},
      {{"give", "JOHN DOE", "--5"}, "AMOUNT"},
      {{"give", "JOHN DOE", "-1e39"}, "AMOUNT"},
      {{"rename", "JOHN DOE", "ANN LEE"}, "is the player ANN Lee already"},
      {{"rename", "JOHN DOE", "ann lee"}, "is the player ANN Lee already"},
      {{"rename", "JOHN DOE", " "}, "name"},
      {{"rename", "JANE ROE", "JILL ROE"}, "no player"},
      {{"remove", "JANE ROE", "--dry-run"}, "no player"},
      {{"season"}, "--archive"},
      {{"season", "--archive", home.file("gone")}, "no archive folder"},
      {{"season", "--archive", home.file("gone"), "--dry-run"}, "no archive folder"},
  };
  for (const auto& c : cases) {
    const std::string what = c.args[0] + (c.args.size() > 1 ? " " + c.args[1].substr(0, 40) : "");
    const Outcome r = run(c.args);
    EXPECT_NE(r.status, 0) << what;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << what << ": " << r.err.substr(0, 200);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << what << ": a control code reached the terminal";
    expect_untouched(what);
  }
}

TEST_F(PlayersTool, ALockedPlayerFileIsRefused) {
  const platform::RecordFile node(home.file("PLAYERS.DAT"));
  const platform::FileLock held = node.lock(platform::LockKind::exclusive, {});
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--wait", "0", "set", "JOHN DOE", "1"}, {"--wait", "0", "purge", "--before", "01-01-2030"}}) {
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 1) << args[2];
    EXPECT_NE(r.err.find("busy"), std::string::npos) << r.err;
    expect_untouched(args[2]);
  }
}

TEST_F(PlayersTool, ListAsJsonIsAnArrayOfEveryPlayerRichestFirst) {
  // Code page 437 in a name: U with diaeresis, and the double bar the door's key makes of it.
  home.write("PLAYERS.DAT", players + record("J\x9aRGEN M\xballer", 500, "12-01-2026"));
  const Outcome r = run({"list", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  json::Value doc;
  ASSERT_NO_THROW(doc = json::parse(r.out)) << r.out;
  ASSERT_TRUE(doc.array()) << r.out;
  const struct {
    std::string name;
    double wallet;
    std::string date;
  } expected[] = {
      {"BOB \x1b]0;owned\x07\"\\", 9000, "12-24-2026"},
      {"JOHN Doe", 3000, "07-04-2025"},
      {"J\u00dcRGEN M\u2551ller", 500, "12-01-2026"},
      {"ANN Lee", 40, "01-02-1996"},
  };
  ASSERT_EQ(doc.array()->size(), std::size(expected)) << r.out;
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const json::Object* player = (*doc.array())[i].object();
    ASSERT_TRUE(player) << i;
    for (const char* field : {"name", "wallet", "date"}) ASSERT_TRUE(player->count(field)) << i << field;
    ASSERT_TRUE(player->at("name").is_string() && player->at("wallet").is_number() &&
                player->at("date").is_string());
    EXPECT_EQ(player->at("name").string(), expected[i].name) << i;
    EXPECT_EQ(player->at("wallet").number(), expected[i].wallet) << i;
    EXPECT_EQ(player->at("date").string(), expected[i].date) << i;
  }

  home.write("PLAYERS.DAT", record("%", 10));
  const Outcome none = run({"list", "--json"});
  EXPECT_EQ(none.status, 0) << none.err;
  ASSERT_NO_THROW(doc = json::parse(none.out)) << none.out;
  ASSERT_TRUE(doc.array());
  EXPECT_TRUE(doc.array()->empty());
}

// An entry of the door's key map, PLAYERS.KEY, in its stored layout.
std::string key_entry(const std::string& key, std::uint64_t record_no, const std::string& name) {
  std::string bytes = key;
  bytes.resize(64, ' ');
  const std::string digits = std::to_string(record_no);
  bytes += " " + std::string(10 - digits.size(), '0') + digits + " ";
  std::string field = name;
  field.resize(25, ' ');
  return bytes + field + "\r\n";
}

TEST_F(PlayersTool, ListShowsTheHostsUserKeysAndRemoveDropsThePlayersKey) {
  home.write("PLAYERS.KEY", key_entry("550e8400-e29b-41d4-a716-446655440000", 1, "JOHN Doe") +
                                key_entry("1001", 4, "ANN Lee") + key_entry("stale", 3, "BOB Was"));
  const Outcome text = run({"list"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("LAST VISIT  USER KEY\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("07-04-2025  550e8400-e29b-41d4-a716-446655440000\n"), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("12-24-2026\n"), std::string::npos) << "an entry of another name counts not";

  const Outcome json = run({"list", "--json"});
  EXPECT_NE(json.out.find(R"("record": 1, "key": "550e8400-e29b-41d4-a716-446655440000"})"),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find(R"("record": 4, "key": "1001"})"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find(R"("record": 3})"), std::string::npos) << json.out;

  ASSERT_EQ(run({"remove", "JOHN DOE"}).status, 0);
  EXPECT_EQ(home.read("PLAYERS.KEY"), std::string(64 + 12 + 25, ' ') + "\r\n" +
                                          key_entry("1001", 4, "ANN Lee") + key_entry("stale", 3, "BOB Was"));
  ASSERT_EQ(run({"purge", "--before", "01-01-2000"}).status, 0);
  EXPECT_EQ(home.read("PLAYERS.KEY").find("1001"), std::string::npos);
}

TEST_F(PlayersTool, ANameTypedInUtf8FindsTheCodePageBytesOfTheRecord) {
  home.write("PLAYERS.DAT", players + record("J\x9aRGEN M\xballer", 500, "12-01-2026"));
  const Outcome r = run({"set", "J\u00dcRGEN M\u00dcLLER", "77"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(home.read("PLAYERS.DAT").substr(4 * 45), record("J\x9aRGEN M\xballer", 77, "12-01-2026"));
}

TEST_F(PlayersTool, AChangeMadeWhoseScreenCannotBeWrittenSaysWhatWasDoneAndWhatNot) {
  // The limit lets the first record be rewritten in place, and no screen be written.
  const std::string two = record("OLD Timer", 50, "01-01-1990") + record("NEW Comer", 60, "12-01-2026");
  const struct {
    std::vector<std::string> args;
    const char* done;
    std::string first_record;
  } cases[] = {
      {{"set", "OLD TIMER", "5"}, "OLD Timer: wallet $5 (was $50)", record("OLD Timer", 5, "01-01-1990")},
      {{"remove", "OLD TIMER"}, "OLD Timer removed (wallet $50)", record("%", 0, "01-01-1990")},
      {{"purge", "--before", "01-01-2000"}, "Freed 1 player", record("%", 0, "01-01-1990")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    home.write("PLAYERS.DAT", two);
    const Outcome r = run_on_full_disk(c.args, 64);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.out.find(c.done), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("the change is made, but " + home.file("hicard.scr") + " was not rebuilt"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("nothing changed"), std::string::npos) << r.err;
    EXPECT_EQ(home.read("PLAYERS.DAT"), c.first_record + two.substr(45));
  }
}

TEST_F(PlayersTool, SetTakesTheLargestWalletAsTheListingPrintsIt) {
  home.write("PLAYERS.DAT", players + record("RICH Man", std::numeric_limits<float>::max()));
  const Outcome listed = run({"list", "--json"});
  const std::string lead = R"("RICH Man", "wallet": )";
  const std::size_t at = listed.out.find(lead);
  ASSERT_NE(at, std::string::npos) << listed.out;
  const std::string printed =
      listed.out.substr(at + lead.size(), listed.out.find(',', at + lead.size()) - at - lead.size());
  const Outcome set = run({"set", "JOHN DOE", printed});
  EXPECT_EQ(set.status, 0) << printed << ": " << set.err;
  EXPECT_EQ(home.read("PLAYERS.DAT").substr(0, 45),
            record("JOHN Doe", std::numeric_limits<float>::max(), "07-04-2025"));
}

// True once the kernel lists a request for a lock on `file` that waits behind another
// (a line "N: -> ..." of /proc/locks naming the file's inode); false if `pid` ended first.
bool waiting_for_lock(pid_t pid, const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  for (auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       std::chrono::steady_clock::now() < give_up;) {
    siginfo_t ended{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        ended.si_pid == pid)
      return false;
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
      if (line.find(" -> ") != std::string::npos && line.find(inode) != std::string::npos) return true;
    }
    const timespec pause{0, 1000000};
    ::nanosleep(&pause, nullptr);
  }
  return false;
}

TEST_F(PlayersTool, AChangeWaitsForANodesLockAndIsMadeWhenTheNodeLetsGo) {
  const platform::RecordFile node(home.file("PLAYERS.DAT"));
  platform::FileLock held = node.lock(platform::LockKind::exclusive, {});
  const pid_t tool = start({"--wait", "600", "set", "JOHN DOE", "1"});
  const bool waited = waiting_for_lock(tool, home.file("PLAYERS.DAT"));
  EXPECT_EQ(home.read("PLAYERS.DAT"), players) << "written while the node held the lock";
  held.release();
  const Outcome r = finish(tool);
  EXPECT_TRUE(waited) << r.err;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(home.read("PLAYERS.DAT").substr(0, 45), record("JOHN Doe", 1, "07-04-2025"));
}

TEST_F(PlayersTool, AChangeBesideALiveVisitSurvivesItsLeaving) {
  e2e::DoorProcess door{{"--speed", "2400", "--name", "JANE ROE", "--first", "JANE"}};
  door.dir().write("PLAYERS.DAT", record("JOHN Doe", 3000, "07-04-2025"));
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  door.start(pair[1]);
  ::close(pair[1]);
  const int caller = pair[0];
  ASSERT_NE(door.read_until(caller, "Select Bet  or  (?)  > ").find("In Your Wallet"), std::string::npos);

  // JANE's visit has her new record in the file and holds it open until she leaves.
  const Outcome listed = run({"--home", door.dir().path(), "list"});
  EXPECT_NE(listed.out.find("JANE Roe"), std::string::npos) << listed.out << listed.err;
  const Outcome set = run({"--home", door.dir().path(), "set", "JOHN DOE", "7777"});
  EXPECT_EQ(set.status, 0) << set.err;

  door.send(caller, "q\r");
  EXPECT_TRUE(door.drain_until_exit(caller));
  ::close(caller);
  const std::string file = door.dir().read("PLAYERS.DAT");
  ASSERT_EQ(file.size(), 2 * 45u);
  EXPECT_EQ(file.substr(0, 45), record("JOHN Doe", 7777, "07-04-2025"));
  EXPECT_EQ(file.substr(45, 29), record("JANE Roe", 3000).substr(0, 29));
  const std::string screen = door.dir().read("hicard.scr");
  const std::size_t john = screen.find("  1- JOHN Doe                 $ 7777\r\n");
  EXPECT_NE(john, std::string::npos) << screen;
  EXPECT_LT(john, screen.find("  2- JANE Roe                 $ 3000\r\n")) << screen;
}

// A live visit of `name`, at the table prompt until the test lets it go.
struct LiveVisit {
  LiveVisit(const std::string& name, const std::string& first, const std::string& players)
      : door({"--speed", "2400", "--name", name, "--first", first}) {
    door.dir().write("PLAYERS.DAT", players);
    int pair[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    door.start(pair[1]);
    ::close(pair[1]);
    caller = pair[0];
    EXPECT_NE(door.read_until(caller, prompt).find("In Your Wallet"), std::string::npos);
  }
  ~LiveVisit() { ::close(caller); }
  LiveVisit(const LiveVisit&) = delete;
  LiveVisit& operator=(const LiveVisit&) = delete;

  static constexpr const char* prompt = "Select Bet  or  (?)  > ";
  e2e::DoorProcess door;
  int caller = -1;
};

TEST_F(PlayersTool, RemoveAndPurgeOfAPlayerAtTheTableAreRefused) {
  // JOHN's last visit was long ago; this visit saves a new date only when he leaves.
  const std::string before = record("JOHN Doe", 3000, "07-04-2019") + record("ANN Lee", 40, "01-02-2019");
  LiveVisit visit("JOHN DOE", "JOHN", before);
  const std::string home_path = visit.door.dir().path();
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"remove", "JOHN DOE"}, {"purge", "--before", "01-01-2025"}}) {
    std::vector<std::string> full{"--home", home_path};
    full.insert(full.end(), args.begin(), args.end());
    const Outcome r = run(full);
    EXPECT_EQ(r.status, 1) << args[0] << ": " << r.out;
    EXPECT_NE(r.err.find("JOHN Doe is at the table"), std::string::npos) << args[0] << ": " << r.err;
    EXPECT_EQ(visit.door.dir().read("PLAYERS.DAT"), before) << args[0];
    EXPECT_FALSE(visit.door.dir().exists("hicard.scr")) << args[0];
  }

  visit.door.send(visit.caller, "q\r");
  EXPECT_TRUE(visit.door.drain_until_exit(visit.caller));
  EXPECT_EQ(visit.door.dir().read("PLAYERS.DAT").substr(0, 29), record("JOHN Doe", 3000).substr(0, 29));
  // Once he has left, his record is the sysop's to free.
  const Outcome removed = run({"--home", home_path, "remove", "JOHN DOE"});
  EXPECT_EQ(removed.status, 0) << removed.err;
}

// A wallet set during the visit is kept, and the visit's own winnings or losses are
// added to it; a loss larger than the wallet set leaves 0, never less.
TEST_F(PlayersTool, ASetDuringAVisitIsKeptWithTheVisitsChangeAndNeverBelowZero) {
  const struct {
    const char* set;
    float saved;
  } cases[] = {{"500", 400}, {"50", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    LiveVisit visit("JANE ROE", "JANE", record("JOHN Doe", 3000, "07-04-2025"));
    // A field bet of 100 leaves the wallet when it is placed; the host then ends the
    // visit, which saves the wallet with the stake still on the table.
    visit.door.send(visit.caller, "c\r");
    visit.door.read_until(visit.caller, "Amount  $");
    visit.door.send(visit.caller, "100\r");
    visit.door.read_until(visit.caller, LiveVisit::prompt);
    const Outcome set = run({"--home", visit.door.dir().path(), "set", "JANE ROE", c.set});
    EXPECT_EQ(set.status, 0) << set.err;
    visit.door.signal(SIGTERM);
    EXPECT_TRUE(visit.door.drain_until_exit(visit.caller));
    const std::string file = visit.door.dir().read("PLAYERS.DAT");
    ASSERT_EQ(file.size(), 2 * 45u);
    EXPECT_EQ(file.substr(45, 29), record("JANE Roe", c.saved).substr(0, 29));
  }
}

// A caller who comes to the table and leaves at once: the door keeps the new player.
void visit_and_quit(e2e::DoorProcess& door) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  door.start(pair[1]);
  ::close(pair[1]);
  EXPECT_NE(door.read_until(pair[0], "Select Bet  or  (?)  > ").find("In Your Wallet"), std::string::npos);
  door.send(pair[0], "q\r");
  EXPECT_TRUE(door.drain_until_exit(pair[0]));
  ::close(pair[0]);
}

TEST_F(PlayersTool, ThePlayerTheDoorKeptIsFoundByTheNameTheHostGave) {
  fakes::TempDir host;
  const std::vector<std::string> from_drop_file{"--from", host.file("DOOR32.SYS")};
  const struct {
    const char* what;
    std::string drop_file_name;         // empty: PCBoard's own record, made as `pcbsetup` says
    std::vector<std::string> pcbsetup;  // else the bridge's, from a DOOR32.SYS with that name
    std::string typed;
  } cases[] = {
      {"PCBoard's record, the free mark in the first name",
       "",
       {"--speed", "2400", "--name", "100% JOE"},
       "100% JOE"},
      {"PCBoard's record, the free mark first in the rest",
       "",
       {"--speed", "2400", "--name", "JOE %100"},
       "JOE %100"},
      {"a drop file, the free mark in the name", "100% Joe", from_drop_file, "100% Joe"},
      {"a drop file, a first word longer than the first-name field", "Maximilianalexander Doe",
       from_drop_file, "MAXIMILIANALEXANDER DOE"},
      {"a drop file, a code between the halves of a C1 control", "Evil\xc2\x01\x9b[2J Guy", from_drop_file,
       "EVIL[2J GUY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.write("DOOR32.SYS",
               "1\r\n3\r\n38400\r\nBBS\r\n1\r\n" + c.drop_file_name + "\r\n\r\n10\r\n30\r\n1\r\n1\r\n");
    e2e::DoorProcess door(c.pcbsetup);
    visit_and_quit(door);
    const std::string file = door.dir().read("PLAYERS.DAT");
    ASSERT_EQ(file.size(), 45u);
    EXPECT_EQ(file.substr(0, 25).find('%'), std::string::npos)
        << "the record is free: " << file.substr(0, 25);
    for (const char* kept : {"PCBOARD.SYS", "hicard.scr", "DICEY.LOG"}) {
      EXPECT_EQ(door.dir().read(kept).find("\xc2\x9b"), std::string::npos) << kept << " holds a CSI";
    }

    const Outcome set = run({"--home", door.dir().path(), "set", c.typed, "1234"});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(door.dir().read("PLAYERS.DAT").substr(25, 4), record("", 1234).substr(25, 4));
  }
}

// The wallet the last panel in `screen` shows, its colour codes skipped.
double shown_wallet(const std::string& screen) {
  const std::string label = "In Your Wallet  > $";
  std::size_t at = screen.rfind(label);
  if (at == std::string::npos) return -1;
  at += label.size();
  while (at < screen.size() && screen[at] == '\x1b') at = screen.find('m', at) + 1;
  return std::stod(screen.substr(at));
}

TEST_F(PlayersTool, AWalletSetDuringThePlayersVisitIsKeptAndTheVisitsChangeAdded) {
  e2e::DoorProcess door{{"--speed", "2400", "--name", "JOHN DOE", "--first", "JOHN"}};
  door.dir().write("PLAYERS.DAT", record("JOHN Doe", 3000, "07-04-2025"));
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  door.start(pair[1]);
  ::close(pair[1]);
  const int caller = pair[0];
  const std::string prompt = "Select Bet  or  (?)  > ";
  door.read_until(caller, prompt);
  door.send(caller, "c\r10\r");  // $10 on the field, settled by the next throw
  door.read_until(caller, prompt);
  door.send(caller, "t\r");
  const double after_throw = shown_wallet(door.read_until(caller, prompt));
  ASSERT_TRUE(after_throw == 2990 || after_throw == 3010 || after_throw == 3020) << after_throw;

  const Outcome set = run({"--home", door.dir().path(), "set", "JOHN DOE", "5000"});
  EXPECT_EQ(set.status, 0) << set.err;
  door.send(caller, "q\r");
  EXPECT_TRUE(door.drain_until_exit(caller));
  ::close(caller);
  EXPECT_EQ(door.dir().read("PLAYERS.DAT").substr(25, 4),
            record("", static_cast<float>(5000 + after_throw - 3000)).substr(25, 4));
}

TEST_F(PlayersTool, ShowRenameAndTheDryRunsBesideALiveVisit) {
  const std::string before = record("JOHN Doe", 3000, "07-04-2019") + record("ANN Lee", 40, "01-02-2019");
  LiveVisit visit("JOHN DOE", "JOHN", before);
  const fakes::TempDir& dir = visit.door.dir();
  const auto tool = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", dir.path()});
    return run(args);
  };

  const Outcome john = tool({"show", "john doe"});
  EXPECT_EQ(john.status, 0) << john.err;
  EXPECT_EQ(john.out,
            "name:         JOHN Doe\n"
            "record:       1\n"
            "wallet:       $3000\n"
            "last visit:   07-04-2019\n"
            "at the table: yes\n");
  const Outcome ann = tool({"show", "ANN LEE"});
  EXPECT_NE(ann.out.find("record:       2\n"), std::string::npos) << ann.out;
  EXPECT_NE(ann.out.find("at the table: no\n"), std::string::npos) << ann.out;

  // His visit's save looks for his name in his record: it keeps the name until he leaves.
  const struct {
    std::vector<std::string> args;
    const char* says;
  } refused[] = {
      {{"rename", "JOHN DOE", "JACK DOE"}, "JOHN Doe is at the table"},
      {{"rename", "ANN LEE", "JOHN DOE"}, "is the player JOHN Doe already"},
      {{"remove", "JOHN DOE", "--dry-run"}, "JOHN Doe is at the table"},
      {{"purge", "--before", "01-01-2025", "--dry-run"}, "JOHN Doe is at the table"},
  };
  for (const auto& c : refused) {
    const Outcome r = tool(c.args);
    EXPECT_EQ(r.status, 1) << c.args[0] << ": " << r.out;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args[0] << ": " << r.err;
  }
  const Outcome dry = tool({"remove", "--dry-run", "ANN LEE"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out,
            "ANN Lee would be removed (wallet $40); record 2 would be free for a new player; "
            "nothing changed (dry run)\n");
  const Outcome purge = tool({"purge", "--before", "01-02-2019", "--dry-run"});
  EXPECT_EQ(purge.status, 0) << purge.err;
  EXPECT_EQ(purge.out, "Would free 0 players last seen before 01-02-2019; nothing changed (dry run)\n");
  EXPECT_EQ(dir.read("PLAYERS.DAT"), before);
  EXPECT_FALSE(dir.exists("hicard.scr"));
  EXPECT_FALSE(dir.exists("DICEY.LOG"));

  const Outcome renamed = tool({"rename", "ANN LEE", "ANNE LEE"});
  EXPECT_EQ(renamed.status, 0) << renamed.err;
  EXPECT_EQ(renamed.out, "ANN Lee is now ANNE Lee (record 2, wallet $40)\n");
  visit.door.send(visit.caller, "q\r");
  EXPECT_TRUE(visit.door.drain_until_exit(visit.caller));
  const std::string file = dir.read("PLAYERS.DAT");
  EXPECT_EQ(file.substr(0, 29), record("JOHN Doe", 3000).substr(0, 29));
  EXPECT_EQ(file.substr(45), record("ANNE Lee", 40, "01-02-2019"));
  EXPECT_EQ(logged_changes(dir), std::vector<std::string>{"rename ANN Lee to ANNE Lee: wallet $40 -> $40"});
}

// The field bet of $10 the caller places and throws; the wallet the panel shows after it.
double bet_ten_on_the_field(LiveVisit& visit) {
  visit.door.send(visit.caller, "c\r10\r");
  visit.door.read_until(visit.caller, LiveVisit::prompt);
  visit.door.send(visit.caller, "t\r");
  return shown_wallet(visit.door.read_until(visit.caller, LiveVisit::prompt));
}

TEST_F(PlayersTool, MoneyGivenDuringTheVisitIsKeptWithTheVisitsChangeAndNeverBelowZero) {
  const struct {
    const char* given;
    double wallet;  // the wallet the tool leaves
  } cases[] = {{"+500", 3500}, {"-500", 2500}, {"-5000", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    LiveVisit visit("JOHN DOE", "JOHN", record("JOHN Doe", 3000, "07-04-2025"));
    const double after_throw = bet_ten_on_the_field(visit);
    ASSERT_TRUE(after_throw == 2990 || after_throw == 3010 || after_throw == 3020) << after_throw;
    const Outcome give = run({"--home", visit.door.dir().path(), "give", "JOHN DOE", c.given});
    EXPECT_EQ(give.status, 0) << give.err;
    EXPECT_EQ(visit.door.dir().read("PLAYERS.DAT").substr(25, 4),
              record("", static_cast<float>(c.wallet)).substr(25, 4));
    visit.door.send(visit.caller, "q\r");
    EXPECT_TRUE(visit.door.drain_until_exit(visit.caller));
    const double saved = std::max(0.0, c.wallet + after_throw - 3000);
    EXPECT_EQ(visit.door.dir().read("PLAYERS.DAT").substr(25, 4),
              record("", static_cast<float>(saved)).substr(25, 4));
  }
}

TEST_F(PlayersTool, ASeasonBesideALiveVisitKeepsTheLastAndTheVisitsChangeLandsOnTheNewWallet) {
  const std::string before = record("JOHN Doe", 5000, "07-04-2025") + record("%", 0) + record("ANN Lee", 40);
  LiveVisit visit("JOHN DOE", "JOHN", before);
  const fakes::TempDir& dir = visit.door.dir();
  dir.write("hicard.scr", "last season's high rollers\r\n");
  dir.write("league.scr", "last season's league\r\n");
  std::filesystem::create_directory(dir.file("league"));
  dir.write("league/STANDING.DLT", "the standings held\r\n");
  fakes::TempDir archive;
  const double after_throw = bet_ten_on_the_field(visit);
  ASSERT_TRUE(after_throw == 4990 || after_throw == 5010 || after_throw == 5020) << after_throw;
  const std::string played = dir.read("PLAYERS.DAT");

  const Outcome dry = run({"--home", dir.path(), "season", "--archive", archive.path(), "--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(
      dry.out.find("Would keep PLAYERS.DAT, hicard.scr, league.scr, STANDING.DLT in " + archive.path() + "/"),
      std::string::npos)
      << dry.out;
  EXPECT_NE(dry.out.find("Would start 2 players afresh with $3000\n"), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("JOHN Doe is at the table"), std::string::npos) << dry.out;
  EXPECT_EQ(dir.read("PLAYERS.DAT"), played);
  EXPECT_TRUE(std::filesystem::is_empty(archive.path()));
  EXPECT_FALSE(dir.exists("DICEY.LOG"));

  const Outcome season = run({"--home", dir.path(), "season", "--archive", archive.path()});
  EXPECT_EQ(season.status, 0) << season.err;
  std::vector<std::filesystem::path> folders;
  for (const auto& entry : std::filesystem::directory_iterator(archive.path()))
    folders.push_back(entry.path());
  ASSERT_EQ(folders.size(), 1u);
  const std::string folder = folders[0].string();
  const std::string day = folders[0].filename().string();
  EXPECT_TRUE(day.size() == 10 && day[4] == '-' && day[7] == '-') << day;
  const fakes::TempDir& kept = archive;
  EXPECT_EQ(kept.read(day + "/PLAYERS.DAT"), played);
  EXPECT_EQ(kept.read(day + "/hicard.scr"), "last season's high rollers\r\n");
  EXPECT_EQ(kept.read(day + "/league.scr"), "last season's league\r\n");
  EXPECT_EQ(kept.read(day + "/STANDING.DLT"), "the standings held\r\n");
  EXPECT_EQ(dir.read("PLAYERS.DAT"),
            record("JOHN Doe", 3000, "07-04-2025") + record("%", 0) + record("ANN Lee", 3000));
  EXPECT_NE(dir.read("hicard.scr").find("  1- JOHN Doe                 $ 3000\r\n"), std::string::npos);
  EXPECT_EQ(dir.read("league.scr"), "last season's league\r\n") << "the league's standings are every board's";
  EXPECT_EQ(logged_changes(dir),
            std::vector<std::string>{"season: 2 players afresh, wallet -> $3000; the last season kept in " +
                                     folder});

  // The visit was told nothing; its winnings or losses go onto the new season's wallet.
  const double further = bet_ten_on_the_field(visit);
  visit.door.send(visit.caller, "q\r");
  EXPECT_TRUE(visit.door.drain_until_exit(visit.caller));
  EXPECT_EQ(dir.read("PLAYERS.DAT").substr(25, 4),
            record("", static_cast<float>(3000 + further - 5000)).substr(25, 4));
}

TEST_F(PlayersTool, ASeasonKeepsAndNamesOnlyTheFilesThatAreThere) {
  fakes::TempDir archive;
  const Outcome r = run({"season", "--archive", archive.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string said = "Kept PLAYERS.DAT in " + archive.path() + "/";
  EXPECT_EQ(r.out.substr(0, said.size()), said) << r.out;
  EXPECT_EQ(r.out.substr(said.size() + 10), "\nStarted 3 players afresh with $3000\n") << r.out;
  const std::string day = r.out.substr(said.size(), 10);
  EXPECT_EQ(archive.read(day + "/PLAYERS.DAT"), players);
  EXPECT_FALSE(archive.exists(day + "/hicard.scr"));
  EXPECT_TRUE(home.exists("hicard.scr"));
}

// A season starts everyone as the door starts a newcomer, by the home's dicey.ini.
TEST_F(PlayersTool, ASeasonStartsEveryoneWithTheSettingsStartingWallet) {
  fakes::TempDir archive;
  home.write("dicey.ini", "[table]\nstart_wallet = 5000\n");
  const Outcome r = run({"season", "--archive", archive.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nStarted 3 players afresh with $5000\n"), std::string::npos) << r.out;
  EXPECT_EQ(home.read("PLAYERS.DAT"), record("JOHN Doe", 5000, "07-04-2025") + record("%", 0) +
                                          record("BOB \x1b]0;owned\x07\"\\", 5000, "12-24-2026") +
                                          record("ANN Lee", 5000));

  // A settings file the door would refuse starts no season either.
  home.write("dicey.ini", "[table]\nstart_wallet = lots\n");
  const std::string before = home.read("PLAYERS.DAT");
  const Outcome bad = run({"season", "--archive", archive.path()});
  EXPECT_NE(bad.status, 0);
  EXPECT_NE(bad.err.find("dicey.ini"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("line 2"), std::string::npos) << bad.err;
  EXPECT_EQ(home.read("PLAYERS.DAT"), before);
}

TEST_F(PlayersTool, RunByRootTheLogAndTheSeasonKeptBelongToTheOwnerOfThePlayerFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files as another user";
  ASSERT_EQ(::chown(home.file("PLAYERS.DAT").c_str(), 65534, 65534), 0);
  fakes::TempDir archive;
  const Outcome r = run({"season", "--archive", archive.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> made{home.file("DICEY.LOG")};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(archive.path()))
    made.push_back(entry.path().string());
  EXPECT_EQ(made.size(), 3u) << "the log, the season's folder and its player file";
  for (const std::string& path : made) {
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(st.st_uid, 65534u) << path;
    EXPECT_EQ(st.st_gid, 65534u) << path;
  }
}

TEST_F(PlayersTool, AHomeWithoutAPlayerFileIsRefusedAndNoFileMade) {
  fakes::TempDir empty;
  const Outcome r = run({"--home", empty.path(), "list"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no player file"), std::string::npos) << r.err;
  EXPECT_FALSE(empty.exists("PLAYERS.DAT"));
}

}  // namespace
