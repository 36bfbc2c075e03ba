// Several BBS nodes, as separate processes, finding, creating and saving players
// on one account file at the same moment: every player keeps a record of their own;
// and a node that must write waits for one run of another node's scan, not all of it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "account_bytes.h"
#include "account_rig.h"
#include "accounts/account_file.h"
#include "support/kernel_locks.h"

namespace {

using account_bytes::record;
using account_bytes::record_at;

class NodesTest : public account_rig::AccountsTest {};

constexpr int nodes = 8;
constexpr int visits_per_node = 4;

std::string key_of(int node, int visit) {
  return "NODE" + std::to_string(node) + " V" + std::to_string(visit);
}
float wallet_of(int node, int visit) {
  return static_cast<float>(100 * node + visit + 1);
}

// One node's visits, run in a child process; the exit status says whether all went well.
int run_node(const std::string& path, const std::string& hicard, int node, int gate) {
  char go;
  if (::read(gate, &go, 1) != 0) return 3;  // every node starts when the gate closes
  try {
    for (int visit = 0; visit < visits_per_node; ++visit) {
      accounts::AccountFile file(path, true);
      file.open_account(key_of(node, visit), "03-15-1997");
      if (file.wallet() != 3000) return 4;
      file.save_account(wallet_of(node, visit), "03-15-1997");
      file.update_high_rollers(hicard, [] {});
    }
  } catch (...) {
    return 2;
  }
  return 0;
}

TEST_F(NodesTest, NodesCreatingAtOnceLoseNoPlayer) {
  // Two free records for the nodes to race for, and a player who must stay untouched.
  const std::string seed = record("%OLD", 10) + record("ANN Lee", 20) + record("%GONE", 30);
  dir.write("PLAYERS.DAT", seed);
  const std::string hicard = dir.file("hicard.scr");

  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<pid_t> children;
  for (int node = 0; node < nodes; ++node) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(gate[1]);
      ::_exit(run_node(path, hicard, node, gate[0]));
    }
    children.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "node exit status " << status;
  }

  const std::string file = accounts();
  ASSERT_EQ(file.size(), std::size_t{3 + nodes * visits_per_node - 2} * 45);
  EXPECT_EQ(record_at(file, 2), record_at(seed, 2));
  std::map<std::string, int> seen;
  for (std::size_t n = 1; n <= file.size() / 45; ++n) ++seen[record_at(file, n).substr(0, 25)];
  for (int node = 0; node < nodes; ++node) {
    for (int visit = 0; visit < visits_per_node; ++visit) {
      const std::string mine = record(key_of(node, visit), wallet_of(node, visit), "03-15-1997");
      EXPECT_EQ(seen[mine.substr(0, 25)], 1) << key_of(node, visit);
      EXPECT_NE(file.find(mine), std::string::npos) << key_of(node, visit);
    }
  }

  // The last node's screen stands whole, and no node left a temporary file behind.
  const std::string screen = dir.read("hicard.scr");
  EXPECT_EQ(screen.rfind(" \r\n \r\nLUCKY SEVENS  &  DICEY      HIGH ROLLERS\r\n", 0), 0u);
  EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 14);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

// Runs body(node) in `count` child processes released at one moment; the exit status
// of each (-1 for one that did not exit).
template <typename Body>
std::vector<int> race(int count, Body body) {
  int gate[2];
  EXPECT_EQ(::pipe(gate), 0);
  std::vector<pid_t> children;
  for (int node = 0; node < count; ++node) {
    const pid_t pid = ::fork();
    EXPECT_GE(pid, 0);
    if (pid == 0) {
      ::close(gate[1]);
      char go;
      if (::read(gate[0], &go, 1) != 0) ::_exit(3);
      int status = 2;
      try {
        status = body(node);
      } catch (...) {
      }
      ::_exit(status);
    }
    children.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  std::vector<int> statuses;
  for (pid_t pid : children) {
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  return statuses;
}

// One player at every node at once, returning or new: one visit at a time sits at the
// table and the others are turned away; the file ends with one record for them,
// holding the stake plus the change of every visit that sat, and the others untouched.
TEST_F(NodesTest, OnePlayerAtEveryNodeSitsAtOneTableAndKeepsOneRecord) {
  struct Case {
    const char* name;
    std::string seed;
    std::uint32_t record_no;
  };
  const std::string others = record("ANN Lee", 10) + record("%GONE", 0) + record("BOB Ray", 50);
  // More than two of the blocks a search reads at a time, so claims land between them.
  std::string crowd;
  for (int i = 0; i < 9000; ++i) crowd += record("CROWD " + std::to_string(i), 5);
  for (const Case& c :
       {Case{"returning", others + record("JOHN Doe", 3000), 4}, Case{"new, into the free record", others, 2},
        Case{"new, appended", record("ANN Lee", 10) + record("BOB Ray", 50), 3}}) {
    SCOPED_TRACE(c.name);
    dir.write("PLAYERS.DAT", c.seed);
    // A node's exit status is 16 plus one bit for each of its visits that sat down.
    const std::vector<int> statuses = race(nodes, [&](int node) {
      int sat = 0;
      for (int visit = 0; visit < visits_per_node; ++visit) {
        accounts::AccountFile file(path, true);
        if (!file.open_account("JOHN Doe", "03-15-1997")) continue;
        if (file.record_no() != c.record_no) return 4;
        file.save_account(file.wallet() + wallet_of(node, visit), "03-15-1997");
        sat |= 1 << visit;
      }
      return 16 + sat;
    });
    float total = 3000;
    bool any_sat = false;
    for (int node = 0; node < nodes; ++node) {
      ASSERT_GE(statuses[node], 16) << "node " << node << " exit status " << statuses[node];
      for (int visit = 0; visit < visits_per_node; ++visit) {
        if ((statuses[node] - 16) & (1 << visit)) {
          total += wallet_of(node, visit);
          any_sat = true;
        }
      }
    }
    EXPECT_TRUE(any_sat);
    const std::string file = accounts();
    ASSERT_EQ(file.size(), std::max(c.seed.size(), std::size_t{c.record_no} * 45));
    EXPECT_EQ(record_at(file, c.record_no), record("JOHN Doe", total, "03-15-1997"));
    for (std::size_t n = 1; n <= file.size() / 45; ++n) {
      if (n != c.record_no) {
        EXPECT_EQ(record_at(file, n), record_at(c.seed, n)) << n;
      }
    }
  }
}

// A node that must write while another scans the file (the saver leaving, a new player's
// claim) waits only for the run of blocks the scan holds the shared lock for: when the
// scan lets go between runs, the writer, already waiting, goes first, and the scan's
// next run reads the record as written.
TEST_F(NodesTest, AWriterWaitsForOneRunOfAScanNotTheWholeScan) {
  // Longer than the run of blocks a scan reads under one hold.
  constexpr std::size_t crowd = 300000;
  std::string seed = record("SAVER Node", 100);
  seed.reserve((crowd + 1) * 45);
  for (std::size_t i = 0; i < crowd; ++i) seed += record("CROWD " + std::to_string(i), 5);
  struct Case {
    const char* name;
    std::function<void()> write;
    std::uint32_t record_no;
    std::string written;
  };
  for (const Case& c : {Case{"a save",
                             [&] {
                               accounts::AccountFile file(path, true);
                               file.open_account("SAVER Node", today);
                               file.save_account(4321, today);
                             },
                             1, record("SAVER Node", 4321, today)},
                        Case{"a new player's claim",
                             [&] {
                               accounts::AccountFile file(path, true);
                               file.open_account("NEW Node", today);
                             },
                             crowd + 2, record("NEW Node", 3000, today)}}) {
    SCOPED_TRACE(c.name);
    dir.write("PLAYERS.DAT", seed);
    accounts::AccountFile scanner(path, true);
    int holds = 0;
    bool writer_waited = false;
    std::string seen_on_second_hold;
    std::thread writer;
    scanner.at_each_hold([&] {
      if (++holds == 1) {
        // The writer starts while the scan holds its first run; a stall guard of
        // seconds keeps a writer that never waits from hanging the suite.
        writer = std::thread(c.write);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fakes::kernel_holds_a_waiter(path) && std::chrono::steady_clock::now() < give_up)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        writer_waited = fakes::kernel_holds_a_waiter(path);
      } else if (holds == 2) {
        std::ifstream in(path, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(c.record_no - 1) * 45);
        seen_on_second_hold.resize(45);
        in.read(seen_on_second_hold.data(), 45);
      }
    });
    EXPECT_TRUE(scanner.open_account("SCANNER Node", today));
    writer.join();
    EXPECT_TRUE(writer_waited);
    ASSERT_GE(holds, 2) << "the scan held the lock for all of its blocks at once";
    EXPECT_EQ(seen_on_second_hold, c.written);
    EXPECT_EQ(record_at(accounts(), c.record_no), c.written);
  }
}

}  // namespace
