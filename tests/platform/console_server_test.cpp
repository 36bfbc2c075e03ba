// The console socket on its own, served in the test's process: how the socket is made
// and removed, what a watcher sees and types, and the watchers that are refused,
// vanish or stop reading.
#include "platform/console/console_server.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "e2e/console_watcher.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace {

namespace console = platform::console;
using e2e::Watcher;

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

struct ConsoleSocket : ::testing::Test {
  fakes::TempDir dir;
  fakes::TestClock clock;
  std::ostringstream log;
  std::string path = dir.file("console.sock");
  platform::ScreenModel screen;
  std::unique_ptr<platform::ConsoleServer> server;

  void SetUp() override {
    ASSERT_EQ(::chmod(dir.path().c_str(), 0700), 0);
    server = platform::ConsoleServer::open(path, clock, log);
    ASSERT_TRUE(server) << log.str();
  }
  // What the door does between two waits: takes the keys, shows the screen.
  std::string serve() {
    std::string keys;
    for (std::string k = server->poll_key(); !k.empty(); k = server->poll_key()) keys += k;
    server->present(screen);
    return keys;
  }
  std::function<void()> serving() {
    return [this] { serve(); };
  }
  std::unique_ptr<Watcher> attach() {
    auto watcher = std::make_unique<Watcher>(path);
    EXPECT_TRUE(watcher->read_until([&] { return watcher->whole_screens > 0; }, 5, serving()));
    EXPECT_TRUE(watcher->welcomed);
    return watcher;
  }
};

TEST_F(ConsoleSocket, IsTheUsersAloneAndGoesWithTheServer) {
  struct stat info {};
  ASSERT_EQ(::lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_uid, ::geteuid());
  server.reset();
  EXPECT_FALSE(dir.exists("console.sock"));
}

TEST_F(ConsoleSocket, ALiveSocketIsNeverTakenOver) {
  std::ostringstream second_log;
  EXPECT_FALSE(platform::ConsoleServer::open(path, clock, second_log));
  EXPECT_NE(second_log.str().find("another door is serving it"), std::string::npos) << second_log.str();
  attach();  // the first door serves on
}

TEST_F(ConsoleSocket, TheSocketOfAKilledDoorIsReplaced) {
  server.reset();
  {
    // A socket file that nobody listens on any more, as a killed door leaves it.
    platform::UniqueFd stale(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(stale.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  ASSERT_TRUE(dir.exists("console.sock"));
  server = platform::ConsoleServer::open(path, clock, log);
  ASSERT_TRUE(server) << log.str();
  attach();
}

TEST_F(ConsoleSocket, AnythingElseAtThePathIsLeftAlone) {
  server.reset();
  dir.write("console.sock", "notes");
  EXPECT_FALSE(platform::ConsoleServer::open(path, clock, log));
  EXPECT_EQ(dir.read("console.sock"), "notes");
  EXPECT_NE(log.str().find("not a socket"), std::string::npos) << log.str();
}

struct Folder {
  const char* name;
  mode_t mode;
  uid_t owner;
};

void PrintTo(const Folder& c, std::ostream* os) {
  *os << c.name;
}

class ConsoleFolder : public ConsoleSocket, public ::testing::WithParamInterface<Folder> {};

TEST_P(ConsoleFolder, AFolderOthersCouldEnterIsRefused) {
  server.reset();
  const std::string folder = dir.file("node1");
  ASSERT_EQ(::mkdir(folder.c_str(), GetParam().mode), 0);
  ASSERT_EQ(::chmod(folder.c_str(), GetParam().mode), 0);
  ASSERT_EQ(::chown(folder.c_str(), GetParam().owner, static_cast<gid_t>(-1)), 0);
  EXPECT_FALSE(platform::ConsoleServer::open(folder + "/console.sock", clock, log));
  EXPECT_NE(log.str().find("its folder " + folder), std::string::npos) << log.str();
  EXPECT_FALSE(dir.exists("node1/console.sock"));
}

INSTANTIATE_TEST_SUITE_P(ConsoleSocket, ConsoleFolder,
                         ::testing::Values(Folder{"GroupMayEnter", 0710, ::geteuid()},
                                           Folder{"OthersMayRead", 0704, ::geteuid()},
                                           Folder{"SomeoneElses", 0700, ::geteuid() + 1}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ConsoleSocket, AWatcherSeesTheWholeScreenThenEveryChange) {
  screen.set_colour(14, 0);
  screen.write("In Your Wallet  > $3000\r\n");
  screen.locate(24, 2);
  screen.set_colour(0, 15);
  screen.write("JANE ROE");
  screen.locate(3, 1);
  server->present(screen);

  auto watcher = attach();
  EXPECT_EQ(watcher->screen, console::snapshot(screen));

  screen.set_colour(11, 0);
  screen.write("Select Bet  or  (?)  > ");
  EXPECT_TRUE(
      watcher->read_until([&] { return watcher->screen == console::snapshot(screen); }, 5, serving()));
  EXPECT_EQ(watcher->whole_screens, 1);

  screen.write("\a");
  EXPECT_TRUE(watcher->read_until([&] { return watcher->bells == 1; }, 5, serving()));
}

TEST_F(ConsoleSocket, AWatcherWhoComesLaterSeesTheScreenAsItIsNowWithoutOldBells) {
  // Nobody watches: the screen defers its changes, and presenting it reads nothing.
  server->present(screen);
  screen.defer(true);
  screen.write("gone\a\f");
  server->present(screen);
  screen.write("In Your Wallet  > $3000\a");
  server->present(screen);

  auto watcher = attach();
  EXPECT_TRUE(watcher->shows("In Your Wallet  > $3000"));
  EXPECT_FALSE(watcher->shows("gone"));
  EXPECT_EQ(watcher->screen, console::snapshot(screen));
  screen.write("\a");
  EXPECT_TRUE(watcher->read_until([&] { return watcher->bells > 0; }, 5, serving()));
  EXPECT_EQ(watcher->bells, 1);
}

TEST_F(ConsoleSocket, KeysComeAsTheKeyboardGivesThem) {
  auto watcher = attach();
  EXPECT_FALSE(readable(server->poll_fd()));
  watcher->key(platform::extended_key(platform::scan_f8));
  watcher->key("\x1b");
  watcher->key("a");
  pollfd p{server->poll_fd(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 5000), 1);  // the door's wait wakes for them
  EXPECT_EQ(server->poll_key(), std::string("\0\x42", 2));
  EXPECT_EQ(server->poll_key(), "\x1b");
  EXPECT_EQ(server->poll_key(), "a");
  EXPECT_EQ(server->poll_key(), "");
  EXPECT_FALSE(readable(server->poll_fd()));  // and sleeps again once they are taken
}

TEST_F(ConsoleSocket, ASecondWatcherIsRefusedAndTheFirstWatchesOn) {
  auto first = attach();
  Watcher second(path);
  EXPECT_TRUE(second.read_until([&] { return second.hung_up; }, 5, serving()));
  ASSERT_TRUE(second.refused);
  EXPECT_EQ(second.refused->reason, console::Refusal::busy);
  EXPECT_EQ(second.whole_screens, 0);
  EXPECT_NE(log.str().find("refused a second watcher"), std::string::npos) << log.str();

  screen.write("still here");
  EXPECT_TRUE(first->wait_for_text("still here", 5, serving()));
}

TEST_F(ConsoleSocket, AStatusQueryAnswersAndIsNoWatcher) {
  Watcher early(path, console::Purpose::status);
  EXPECT_TRUE(early.read_until([&] { return early.hung_up; }, 5, serving()));
  ASSERT_TRUE(early.status);
  EXPECT_FALSE(early.status->caller_known);

  // The door started 100 seconds ago with an hour to give.
  server->set_caller("JANE ROE", clock.seconds_since_midnight() - 100, 3600);
  Watcher query(path, console::Purpose::status);
  EXPECT_TRUE(query.read_until([&] { return query.hung_up; }, 5, serving()));
  EXPECT_EQ(query.status, (console::Status{true, false, 3500, "JANE ROE"}));

  auto watcher = attach();  // the query did not take the watcher's place
  clock.advance(60.5);
  Watcher later(path, console::Purpose::status);
  EXPECT_TRUE(later.read_until([&] { return later.hung_up; }, 5, serving()));
  EXPECT_EQ(later.status, (console::Status{true, true, 3439, "JANE ROE"}));
}

TEST_F(ConsoleSocket, AVanishedWatcherIsForgottenAndAnotherMayCome) {
  auto watcher = attach();
  watcher->close();
  screen.write("after");
  serve();
  EXPECT_FALSE(server->watched());
  auto next = attach();
  EXPECT_TRUE(next->shows("after"));
}

TEST_F(ConsoleSocket, AWatcherThatStopsReadingNeverHoldsTheDoorAndGetsAWholeScreenLater) {
  auto watcher = attach();
  // Far more than the socket and the backlog hold together: one changed row a show.
  constexpr int shows = 6000;
  for (int i = 0; i < shows; ++i) {
    screen.locate(1 + i % 23, 1);
    screen.write(std::string(80, static_cast<char>('a' + i % 26)));
    server->present(screen);
  }
  EXPECT_TRUE(
      watcher->read_until([&] { return watcher->screen == console::snapshot(screen); }, 20, serving()));
  // What it missed came as one fresh screen once it caught up.
  EXPECT_EQ(watcher->whole_screens, 2);
  EXPECT_TRUE(server->watched());
}

}  // namespace
