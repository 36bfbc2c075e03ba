// The same caller on two nodes at once, on one player file, with the real door: a
// player sits at one table at a time, so the second visit is told so and goes back to
// the BBS without touching the record; the seat goes with the door that held it, even
// a door that is killed.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>

#include "e2e/door_process.h"
#include "support/temp_dir.h"

namespace {

const std::string prompt = "Select Bet  or  (?)  > ";

// The wallet the player file holds in its first record: a little-endian single.
float stored_wallet(const std::string& file) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < 4 && 25 + i < file.size(); ++i) {
    bits |= std::uint32_t{static_cast<unsigned char>(file[25 + i])} << (8 * i);
  }
  return std::bit_cast<float>(bits);
}

struct Node {
  explicit Node(const std::string& accounts)
      : door({"--speed", "2400", "--name", "JANE ROE", "--first", "JANE", "--accounts", accounts}) {
    int pair[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    caller = pair[0];
    door.start(pair[1]);
    ::close(pair[1]);
  }
  ~Node() { ::close(caller); }
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  std::string until(const std::string& marker) { return door.read_until(caller, marker); }
  // Quits at the table and reads on until the account is saved (the leaving line
  // comes after the save and the high rollers), not through the pause that follows.
  void quit() {
    door.send(caller, "q\r");
    until("Leaving The DICEY table...");
  }

  e2e::DoorProcess door;
  int caller = -1;
};

TEST(TwoNodes, ASecondVisitOfAPlayerAtTheTableIsToldSoAndLeavesTheRecordAlone) {
  fakes::TempDir shared;
  const std::string accounts = shared.file("PLAYERS.DAT");
  auto playing = std::make_unique<Node>(accounts);
  playing->until(prompt);
  const std::string seated = shared.read("PLAYERS.DAT");
  ASSERT_EQ(seated.substr(0, 25), "JANE Roe" + std::string(17, ' '));

  Node second(accounts);
  const std::string seen = second.until("Leaving The DICEY table...");
  EXPECT_TRUE(second.door.drain_until_exit(second.caller));
  EXPECT_EQ(second.door.exit_status(), 0);
  const std::string told = "\x1b[1;31;40mYou are already at the DICEY table on another node.\r\n";
  EXPECT_NE(seen.find(told), std::string::npos) << seen;
  EXPECT_EQ(seen.find("already"), seen.rfind("already")) << "told more than once: " << seen;
  EXPECT_EQ(seen.find("In Your Wallet"), std::string::npos) << "sat down at a second table: " << seen;
  EXPECT_EQ(seen.find("HIGH ROLLERS"), std::string::npos) << seen;
  EXPECT_EQ(shared.read("PLAYERS.DAT"), seated);
  const std::string log = second.door.dir().read("DICEY.LOG");
  EXPECT_NE(log.find(" at the table\r\n"), std::string::npos) << log;

  // Killed, the first door holds the seat no longer: the next visit sits down.
  playing->door.signal(SIGKILL);
  EXPECT_TRUE(playing->door.wait_exit());
  playing.reset();
  Node next(accounts);
  EXPECT_NE(next.until(prompt).find("In Your Wallet"), std::string::npos);
  next.quit();
  EXPECT_TRUE(next.door.drain_until_exit(next.caller));
  EXPECT_EQ(stored_wallet(shared.read("PLAYERS.DAT")), 3000.0f);
}

}  // namespace
