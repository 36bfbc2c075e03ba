// The same caller at the table on two nodes at once, on one player file, with the real
// door: whichever node leaves first, the file ends with what the visit that played
// won or lost, and the idle visit changes nothing.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <string>

#include "e2e/door_process.h"
#include "support/temp_dir.h"

namespace {

const std::string prompt = "Select Bet  or  (?)  > ";
const std::string wallet_shown = "In Your Wallet  > $\x1b[1;31;40m";

// The wallet the last panel in `text` shows.
float last_wallet(const std::string& text) {
  const std::size_t at = text.rfind(wallet_shown);
  if (at == std::string::npos) return -1;
  return std::stof(text.substr(at + wallet_shown.size()));
}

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

TEST(TwoNodes, TheSamePlayerKeepsTheResultOfTheVisitThatPlayedWhicheverLeavesFirst) {
  for (const bool player_leaves_first : {true, false}) {
    SCOPED_TRACE(player_leaves_first ? "the node that played leaves first" : "the idle node leaves first");
    fakes::TempDir shared;
    const std::string accounts = shared.file("PLAYERS.DAT");
    Node playing(accounts);
    playing.until(prompt);
    Node idle(accounts);
    idle.until(prompt);

    // A field bet is settled by every throw, so the wallet after it is the visit's result.
    playing.door.send(playing.caller, "c\r");
    playing.until("Amount  $");
    playing.door.send(playing.caller, "10\r");
    playing.until(prompt);
    playing.door.send(playing.caller, "t\r");
    const float played = last_wallet(playing.until(prompt));
    ASSERT_TRUE(played == 2990 || played > 3000) << played;

    Node& first = player_leaves_first ? playing : idle;
    Node& second = player_leaves_first ? idle : playing;
    first.quit();
    second.quit();
    EXPECT_TRUE(first.door.drain_until_exit(first.caller));
    EXPECT_TRUE(second.door.drain_until_exit(second.caller));
    const std::string file = shared.read("PLAYERS.DAT");
    ASSERT_EQ(file.size(), 45u);
    EXPECT_EQ(file.substr(0, 25), "JANE Roe" + std::string(17, ' '));
    EXPECT_EQ(stored_wallet(file), played);
  }
}

}  // namespace
