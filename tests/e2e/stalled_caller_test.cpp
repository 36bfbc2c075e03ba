// The real door with a caller who has stopped reading: the line is open but full, and
// the host's signals must still end the visit in seconds, SIGTERM saving the wallet.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "e2e/door_process.h"

namespace {

using namespace std::chrono_literals;

const std::string prompt = "Select Bet  or  (?)  > ";
const std::vector<std::string> remote_caller{"--speed", "2400", "--name", "JANE ROE", "--first", "JANE"};
const std::string wallet_3000("\x00\x80\x3b\x45", 4);
const std::string wallet_2990("\x00\xe0\x3a\x45", 4);

struct StalledCaller : ::testing::Test {
  e2e::DoorProcess door{remote_caller};
  int caller = -1;

  void SetUp() override {
    // A help screen far larger than the line holds.
    door.dir().write("DICEY.HLP", help_screen());
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    caller = pair[0];
    door.start(pair[1]);
    ::close(pair[1]);
    door.read_until(caller, prompt);
    door.send(caller, "d\r10\r");  // a bet, so a saved wallet shows
    door.read_until(caller, prompt);
    door.send(caller, "?\r");
    wait_until_stalled();
  }
  void TearDown() override { ::close(caller); }

  static std::string help_screen() {
    std::string text;
    for (int line = 0; line < 10; ++line) text += std::string(100000, 'a' + line) + "\r\n";
    return text;
  }
  // The door has filled the line when what waits for the caller stops growing.
  void wait_until_stalled() const {
    int before = -1;
    for (int looks = 0; looks < 50; ++looks) {
      int now = 0;
      ::ioctl(caller, FIONREAD, &now);
      if (now > 0 && now == before) return;
      before = now;
      std::this_thread::sleep_for(100ms);
    }
    ADD_FAILURE() << "the line never filled";
  }
  std::string wallet_bytes() const { return door.dir().read("PLAYERS.DAT").substr(25, 4); }
};

TEST_F(StalledCaller, SigtermLeavesWithinSecondsAndSavesTheWallet) {
  const auto sent = std::chrono::steady_clock::now();
  door.signal(SIGTERM);
  // The short bound for the full line, then the leaving sequence's own pauses.
  ASSERT_TRUE(door.wait_exit(8.0));
  EXPECT_LT(std::chrono::steady_clock::now() - sent, 8s);
  EXPECT_EQ(wallet_bytes(), wallet_2990);
  EXPECT_TRUE(door.dir().exists("hicard.scr"));
  EXPECT_FALSE(door.dir().exists("DOORPCH.ERR"));
}

TEST_F(StalledCaller, SighupEndsTheDoorAtOnceSavingNothing) {
  door.signal(SIGHUP);
  ASSERT_TRUE(door.wait_exit(2.0));
  EXPECT_EQ(wallet_bytes(), wallet_3000);
  EXPECT_FALSE(door.dir().exists("hicard.scr"));
  EXPECT_FALSE(door.dir().exists("DOORPCH.ERR"));
}

}  // namespace
