// The real door on a line with modem lines, a pseudo-terminal given DCD by a preloaded
// stand-in for the driver: a carrier dropped while the caller sits silent at a prompt
// ends the visit at once as a lost carrier, whether the driver wakes the door for the
// change, the door's helper reaches the lines only after the change, or the door has
// to look at the lines itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/door_process.h"

namespace {

const std::string prompt = "Select Bet  or  (?)  > ";
const std::string wallet_3000("\x00\x80\x3b\x45", 4);

struct ModemCase {
  const char* what;
  // DICEY_TEST_MODEM_WAIT: "changes", "late" for a helper that reaches the lines only
  // after the drop, or "none" for a refused TIOCMIWAIT
  const char* driver_wait;
  bool drop_once_waiting;  // the carrier drops only once the driver waits for it
  const char* charset;     // DICEY_CHARSET, so a line laid over the tty is covered too
};

void PrintTo(const ModemCase& c, std::ostream* os) {
  *os << c.what;
}

class ModemLine : public testing::TestWithParam<ModemCase> {};

// The environment that preloads the stand-in. The address sanitizer refuses to start
// behind a preload unless told that the order is meant; its other options are kept.
std::vector<std::string> preload_environment() {
  std::vector<std::string> env{std::string("LD_PRELOAD=") + DICEY_MODEM_SHIM};
#ifdef __SANITIZE_ADDRESS__
  const char* options = std::getenv("ASAN_OPTIONS");
  env.push_back(std::string("ASAN_OPTIONS=") + (options ? std::string(options) + ":" : "") +
                "verify_asan_link_order=0");
#endif
  return env;
}

TEST_P(ModemLine, ACarrierDroppedAtASilentPromptEndsTheVisitAsALostCarrier) {
  const ModemCase& c = GetParam();
  e2e::DoorProcess door({"--speed", "2400", "--name", "JANE ROE", "--first", "JANE"});
  const std::string dcd = door.dir().file("dcd");
  std::ofstream(dcd) << "1";
  const std::string waiting = door.dir().file("waiting");
  ASSERT_EQ(::mkfifo(waiting.c_str(), 0600), 0);
  const int waiting_fd = ::open(waiting.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(waiting_fd, 0);
  int master = -1;
  int slave = -1;
  char name[256];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  std::vector<std::string> env = preload_environment();
  env.insert(env.end(), {std::string("DICEY_COM1=") + name, std::string("DICEY_TEST_MODEM_TTY=") + name,
                         "DICEY_TEST_MODEM_DCD=" + dcd, std::string("DICEY_TEST_MODEM_WAIT=") + c.driver_wait,
                         std::string("DICEY_CHARSET=") + c.charset, "DICEY_TEST_MODEM_WAITING=" + waiting});
  door.start(-1, "", env);
  door.read_until(master, prompt);
  door.send(master, "d\r10\r");  // a bet, so a saved wallet would show
  ASSERT_NE(door.read_until(master, prompt).find("2990"), std::string::npos);

  if (c.drop_once_waiting) {
    pollfd p{waiting_fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 30000), 1) << "the driver was never asked to wait";
  }
  std::ofstream(dcd) << "0";
  // Far inside the five minutes after which a door that never noticed would leave.
  ASSERT_TRUE(door.drain_until_exit(master, 30)) << "the dropped carrier went unnoticed";
  EXPECT_EQ(door.dir().read("PLAYERS.DAT").substr(25, 4), wallet_3000);
  EXPECT_FALSE(door.dir().exists("hicard.scr"));
  EXPECT_FALSE(door.dir().exists("DOORPCH.ERR"));
  const std::string log = door.dir().read("DICEY.LOG");
  EXPECT_NE(log.find(" carrier\r\n"), std::string::npos) << log;
  ::close(waiting_fd);
  ::close(slave);
  ::close(master);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ModemLine,
                         testing::Values(ModemCase{"DriverWaitsForTheChange", "changes", true, "cp437"},
                                         ModemCase{"WatchReachesTheLinesAfterTheChange", "late", false,
                                                   "cp437"},
                                         ModemCase{"DriverCannotWaitUnderUtf8", "none", false, "utf-8"}),
                         [](const testing::TestParamInfo<ModemCase>& param) { return param.param.what; });

}  // namespace
