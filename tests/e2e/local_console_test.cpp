// The real door at the sysop's console, on a pseudo-terminal: a local game whose keys are
// taken as they come, and a terminal left as it was found.
#include <gtest/gtest.h>

#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include "e2e/door_process.h"

namespace {

struct Console : ::testing::Test {
  e2e::DoorProcess door{{}};  // the stand-in's defaults: a local sysop visit
  int master = -1;
  int slave = -1;
  termios cooked{};

  void SetUp() override {
    winsize size{25, 80, 0, 0};
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
    ASSERT_EQ(::tcgetattr(slave, &cooked), 0);
    door.start_on_console(slave);
  }
  void TearDown() override {
    ::close(slave);
    ::close(master);
  }
};

TEST_F(Console, ALocalGameTakesKeysAsTheyComeAndRestoresTheTerminal) {
  ASSERT_NE(door.read_until(master, "Select").find("Select"), std::string::npos);
  door.send(master, "d\r");
  door.read_until(master, "Amount");
  const auto typed = std::chrono::steady_clock::now();
  door.send(master, "30\r");
  EXPECT_NE(door.read_until(master, "2970", 2.0).find("2970"), std::string::npos);
  // Keys typed together are taken together, not one per wake of the wait.
  EXPECT_LT(std::chrono::steady_clock::now() - typed, std::chrono::milliseconds(300));

  door.send(master, "q\r");
  ASSERT_TRUE(door.drain_until_exit(master));
  EXPECT_EQ(door.dir().read("PLAYERS.DAT").substr(25, 4), std::string("\x00\x80\x3b\x45", 4));  // refunded

  termios after{};
  ASSERT_EQ(::tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), cooked.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_EQ(after.c_iflag & ICRNL, cooked.c_iflag & ICRNL);
}

TEST_F(Console, ControlCAtTheConsoleIsAKeyNotAnEnd) {
  door.read_until(master, "Select");
  door.send(master,
            "\x03"
            "d\r");  // Ctrl-C, then a pass line bet
  // Still at the table: the game goes on to the stake prompt.
  const std::string seen = door.read_until(master, "Amount", 2.0);
  EXPECT_NE(seen.find("Amount"), std::string::npos) << seen;
  door.send(master, "\rq\r");
  ASSERT_TRUE(door.drain_until_exit(master));
  EXPECT_TRUE(door.dir().exists("hicard.scr"));
}

}  // namespace
