// The real door under libfaketime, whose clock is set where the kernel never sees it:
// a silent caller whose clock is set past the inactivity limit is dropped at once, as
// with a clock the door looks at every second, not at its next deadline minutes away.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "e2e/door_process.h"

namespace {

const char* const libfaketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

TEST(SetClock, ASilentCallerIsDroppedOnceTheClockIsSetPastTheInactivityLimit) {
  if (!std::filesystem::exists(libfaketime)) GTEST_SKIP() << libfaketime << " is not installed";
  e2e::DoorProcess door({"--speed", "2400", "--name", "JANE ROE", "--first", "JANE"});
  const std::string offset_file = door.dir().file("faketime.rc");
  std::ofstream(offset_file) << "+0\n";
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  door.start(pair[1], "fd:3",
             {std::string("LD_PRELOAD=") + libfaketime, "FAKETIME_TIMESTAMP_FILE=" + offset_file,
              "FAKETIME_NO_CACHE=1"});
  ::close(pair[1]);
  door.read_until(pair[0], "Select Bet  or  (?)  > ");

  // Well past the 300 seconds; the door's next deadline of its own is minutes away.
  std::ofstream(offset_file) << "+400\n";
  ASSERT_TRUE(door.drain_until_exit(pair[0], 60)) << "the set clock went unnoticed";
  ::close(pair[0]);
  const std::string log = door.dir().read("DICEY.LOG");
  EXPECT_NE(log.find(" inactivity\r\n"), std::string::npos) << log;
}

}  // namespace
