// The real door serving its console socket, with the caller on a socket: what a watcher
// sees, its keys taking the local keyboard's path (chat, Esc, F8), the watchers that
// stop reading, die or are refused, and a caller who never notices any of it.
#include <gtest/gtest.h>

#include <linux/securebits.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/console_watcher.h"
#include "e2e/door_process.h"

namespace {

using e2e::Watcher;

const std::string prompt = "Select Bet  or  (?)  > ";
const std::vector<std::string> remote_caller{"--speed", "2400", "--name", "JANE ROE", "--first", "JANE"};
const std::string wallet_2990("\x00\xe0\x3a\x45", 4);
const std::string f8 = std::string("\0\x42", 2);
const std::string f10 = std::string("\0\x44", 2);

// The node's folder as the launcher makes it: the user's alone.
std::string make_node_folder(const e2e::DoorProcess& door) {
  const std::string folder = door.dir().file("node1");
  ::mkdir(folder.c_str(), 0700);
  return folder;
}

// Whether `pid` is asleep, waited for up to ten seconds: an idle door sleeps in poll().
bool asleep(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto end_of_name = line.rfind(')');
    if (end_of_name != std::string::npos && end_of_name + 2 < line.size() && line[end_of_name + 2] == 'S') {
      return true;
    }
    ::usleep(1000);
  }
  return false;
}

struct WatchedDoor : ::testing::Test {
  e2e::DoorProcess door{remote_caller};
  std::string socket_path = make_node_folder(door) + "/console.sock";
  int caller = -1;

  void SetUp() override {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    caller = pair[0];
    door.keep_stderr_in("door.err");
    door.start(pair[1], "fd:3", {"DICEY_CONSOLE=" + socket_path});
    ::close(pair[1]);
    ASSERT_NE(door.read_until(caller, prompt).find(prompt), std::string::npos);
  }
  void TearDown() override { ::close(caller); }

  std::string stderr_text() const { return door.dir().read("door.err"); }
  std::unique_ptr<Watcher> attach() {
    auto watcher = std::make_unique<Watcher>(socket_path);
    EXPECT_TRUE(watcher->connected());
    EXPECT_TRUE(watcher->read_until([&] { return watcher->whole_screens > 0; }));
    return watcher;
  }
  // A pass line bet of $10: back at the prompt with $2990 in the wallet.
  void bet_ten() {
    door.send(caller, "d\r10\r");
    const std::string panel = read_to("$\x1b[1;31;40m2990", prompt);
    EXPECT_NE(panel.find("2990"), std::string::npos) << panel;
  }
  // What the caller receives up to `last` after `first`, whatever pieces it comes in.
  std::string read_to(const std::string& first, const std::string& last) {
    std::string data = door.read_until(caller, first);
    const std::size_t from = data.find(first);
    while (from != std::string::npos && data.find(last, from) == std::string::npos) {
      const std::string more = door.read_until(caller, last);
      if (more.empty()) break;
      data += more;
    }
    return data;
  }
  void quit_and_wait() {
    door.send(caller, "q\r");
    ASSERT_TRUE(door.drain_until_exit(caller));
  }
};

TEST_F(WatchedDoor, AWatcherAttachingMidVisitSeesTheScreenAndTheStatusRows) {
  bet_ten();
  auto watcher = attach();
  EXPECT_TRUE(watcher->welcomed);
  EXPECT_TRUE(watcher->wait_for_text("Select Bet  or  (?)  >"));
  EXPECT_TRUE(watcher->shows("In Your Wallet  > $2990"));
  const std::string row24 = watcher->row_text(24);
  EXPECT_EQ(row24.substr(0, 10), " JANE ROE ");
  EXPECT_EQ(row24.substr(34, 9), "DICEY 1.5");
  EXPECT_EQ(watcher->row_text(25).substr(0, 23), " [F8]=Return to PCBoard");
  // The bar's black on bright white, as the local console has it.
  EXPECT_EQ(watcher->screen.cells[23][1].attr, 0xF0);
  quit_and_wait();
}

TEST_F(WatchedDoor, F10FromTheWatcherOpensTheChatItsTypingReachesTheCallerAndEscClosesIt) {
  auto watcher = attach();
  watcher->key(f10);
  EXPECT_NE(door.read_until(caller, "Sysop CHAT active at").find("Sysop CHAT active at"), std::string::npos);
  for (char c : std::string("hi\r")) watcher->key(std::string(1, c));
  const std::string echo = "\x1b[1;36;40mh\x1b[1;36;40mi\x1b[1;36;40m\r\n\r";
  EXPECT_NE(door.read_until(caller, echo).find(echo), std::string::npos);
  EXPECT_TRUE(watcher->wait_for_text("hi"));
  watcher->key("\x1b");
  const std::string resumed = "The DOOR program has been resumed . . .";
  EXPECT_NE(door.read_until(caller, resumed).find(resumed), std::string::npos);
  EXPECT_TRUE(watcher->wait_for_text(resumed));
  // The wait that the chat interrupted goes on.
  quit_and_wait();
  EXPECT_TRUE(door.dir().exists("hicard.scr"));
}

TEST_F(WatchedDoor, F10WaitingWhileTheThrowIsShownOpensTheChatOnceTheThrowIsOut) {
  auto watcher = attach();
  // A wrong answer: the door has just looked at its inputs when it falls asleep at the
  // prompt again.
  door.send(caller, "x\r");
  ASSERT_NE(read_to("Try Again. . .", prompt).find(prompt), std::string::npos);
  // Stopped asleep there, the door finds the caller's throw and the sysop's F10 both
  // waiting when it goes on: the wait takes the caller's keys first, so the throw's
  // first line is where the door comes upon the key, however soon after that look.
  // The caller's answer to the next question, typed ahead, goes into the chat.
  ASSERT_TRUE(asleep(door.pid()));
  door.signal(SIGSTOP);
  int status = 0;
  ASSERT_EQ(::waitpid(door.pid(), &status, WUNTRACED), door.pid());
  ASSERT_TRUE(WIFSTOPPED(status));
  watcher->key(f10);
  door.send(caller, "t\rq\r");
  door.signal(SIGCONT);
  const std::string before_chat = door.read_until(caller, "Sysop CHAT active at");
  ASSERT_NE(before_chat.find("Sysop CHAT active at"), std::string::npos);
  EXPECT_NE(before_chat.find("\x1b[1;34;40m      Outcome ["), std::string::npos) << before_chat;
  watcher->key("\x1b");
  const std::string resumed = "The DOOR program has been resumed . . .";
  EXPECT_NE(door.read_until(caller, resumed).find(resumed), std::string::npos);
  quit_and_wait();
}

TEST_F(WatchedDoor, F8FromTheWatcherEndsTheVisitWithTheWalletSavedAndTheSocketGoes) {
  bet_ten();
  auto watcher = attach();
  watcher->key(f8);
  const std::string returning = "Returning to PCBoard";
  EXPECT_NE(door.read_until(caller, returning).find(returning), std::string::npos);
  ASSERT_TRUE(door.drain_until_exit(caller));
  EXPECT_EQ(door.dir().read("PLAYERS.DAT").substr(25, 4), wallet_2990);
  EXPECT_FALSE(door.dir().exists("node1/console.sock"));
  EXPECT_TRUE(watcher->read_until([&] { return watcher->hung_up; }));
}

TEST_F(WatchedDoor, AWatcherThatStopsReadingDoesNotDelayTheCallersEcho) {
  auto watcher = attach();
  // Listings clear and redraw the screen: far more than the watcher's socket holds.
  for (int i = 0; i < 150; ++i) {
    door.send(caller, "s\r");
    ASSERT_NE(door.read_until(caller, prompt).find(prompt), std::string::npos) << i;
  }
  const auto typed = std::chrono::steady_clock::now();
  door.send(caller, "x");
  EXPECT_NE(door.read_until(caller, "x", 1.0).find("x"), std::string::npos);
  EXPECT_LT(std::chrono::steady_clock::now() - typed, std::chrono::milliseconds(100));
  // Once it reads again it is given the screen as it is now.
  EXPECT_TRUE(watcher->read_until([&] { return watcher->shows("Select Bet  or  (?)  > x"); }));
  EXPECT_GE(watcher->whole_screens, 2);
  door.send(caller, "\r");
  door.read_until(caller, prompt);
  quit_and_wait();
}

TEST_F(WatchedDoor, AnIdleDoorSleepsInPollWithAWatcherAsWithout) {
  auto watcher = attach();
  Watcher refused(socket_path);  // and one that was turned away
  refused.read_until([&] { return refused.hung_up; });
  ::usleep(200000);
  const double before = door.cpu_seconds();
  ::usleep(1500000);
  const double used = door.cpu_seconds() - before;
  EXPECT_LT(used, 0.0075) << used;
  quit_and_wait();
}

TEST_F(WatchedDoor, AWatcherKilledMidVisitLeavesTheVisitUnharmed) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    Watcher watcher(socket_path);
    const bool attached = watcher.read_until([&] { return watcher.whole_screens > 0; });
    (void)!::write(ready[1], attached ? "y" : "n", 1);
    ::pause();
    ::_exit(0);
  }
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);

  bet_ten();
  auto next = attach();  // its place is free again
  EXPECT_TRUE(next->wait_for_text("$2990"));
  quit_and_wait();
  EXPECT_FALSE(door.dir().exists("DOORPCH.ERR"));
}

TEST_F(WatchedDoor, ASecondWatcherAndAWatcherOfAnotherUserAreRefused) {
  auto first = attach();
  Watcher second(socket_path);
  EXPECT_TRUE(second.read_until([&] { return second.hung_up; }));
  ASSERT_TRUE(second.refused);
  EXPECT_EQ(second.whole_screens, 0);

  // Another user, who keeps the power to pass the folder's permissions: only the
  // door's own check of the peer can turn it away.
  const pid_t child = ::fork();
  if (child == 0) {
    if (::prctl(PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP) != 0) ::_exit(3);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    Watcher stranger(socket_path);
    // Where the keeps-its-powers trick does not pass the folder's permissions (a
    // user namespace, say), the folder turned it away before the door could.
    if (!stranger.connected()) ::_exit(3);
    stranger.read_until([&] { return stranger.hung_up; });
    const bool turned_away = stranger.refused && stranger.refused->reason == platform::console::Refusal::user;
    ::_exit(turned_away && !stranger.welcomed && stranger.whole_screens == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  const bool stranger_reached_the_door = WEXITSTATUS(status) != 3;
  if (stranger_reached_the_door) {
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  first->key("a");
  EXPECT_NE(door.read_until(caller, "a").find("a"), std::string::npos);  // the first one still types
  const std::string log = stderr_text();
  EXPECT_NE(log.find("refused a second watcher"), std::string::npos) << log;
  if (stranger_reached_the_door) {
    EXPECT_NE(log.find("refused a watcher of uid 65534"), std::string::npos) << log;
  }
  quit_and_wait();
  if (!stranger_reached_the_door) GTEST_SKIP() << "no other user could reach the socket here";
}

TEST_F(WatchedDoor, TheCallerReceivesTheSameBytesWatchedOrNot) {
  // The same short visit on a door with no console socket, for comparison.
  e2e::DoorProcess plain{remote_caller};
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  plain.start(pair[1]);
  ::close(pair[1]);
  const int plain_caller = pair[0];
  const std::string plain_opening = plain.read_until(plain_caller, prompt);

  auto watcher = attach();
  std::string watched_bytes;
  std::string plain_bytes = plain_opening;
  for (const char* keys : {"d\r", "10\r", "s\r", "q\r"}) {
    door.send(caller, keys);
    plain.send(plain_caller, keys);
    // Up to the prompt, and to the end of the line after the last key.
    const std::string until = keys[0] == 'd' ? "Amount  $" : keys[0] == 'q' ? "\x04never" : prompt;
    watched_bytes += door.read_until(caller, until);
    plain_bytes += plain.read_until(plain_caller, until);
  }
  EXPECT_TRUE(door.wait_exit());
  EXPECT_TRUE(plain.wait_exit());
  ::close(plain_caller);
  // The watched door's opening was read in SetUp; it is the plain one's.
  EXPECT_EQ(watched_bytes, plain_bytes.substr(plain_opening.size()));
}

TEST(ConsoleSocket, ALocalCallerWithoutATerminalPlaysFromTheWatcher) {
  e2e::DoorProcess door{{}};  // the stand-in's defaults: a local visit
  const std::string socket_path = make_node_folder(door) + "/console.sock";
  door.start(-1, "", {"DICEY_CONSOLE=" + socket_path});
  std::unique_ptr<Watcher> watcher;
  for (int tries = 0; tries < 100 && !(watcher && watcher->connected()); ++tries) {
    ::usleep(20000);
    watcher = std::make_unique<Watcher>(socket_path);
  }
  ASSERT_TRUE(watcher && watcher->connected());
  ASSERT_TRUE(watcher->wait_for_text("Select Bet  or  (?)  >"));
  EXPECT_NE(watcher->row_text(24).find("(Local)"), std::string::npos) << watcher->row_text(24);
  for (char c : std::string("d\r30\r")) watcher->key(std::string(1, c));
  EXPECT_TRUE(watcher->wait_for_text("$2970"));
  watcher->key(f8);
  EXPECT_TRUE(door.wait_exit());
  EXPECT_EQ(door.dir().read("PLAYERS.DAT").substr(25, 4), std::string("\x00\xa0\x39\x45", 4));  // 2970
}

TEST(ConsoleSocket, ADoorOnItsOwnTerminalServesTheWatcherToo) {
  e2e::DoorProcess door{{}};  // a local visit at the door's terminal
  const std::string socket_path = make_node_folder(door) + "/console.sock";
  int master = -1;
  int slave = -1;
  winsize size{25, 80, 0, 0};
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
  door.start_on_console(slave, "xterm", {"DICEY_CONSOLE=" + socket_path});
  door.read_until(master, "Select");
  Watcher watcher(socket_path);
  ASSERT_TRUE(watcher.wait_for_text("Select Bet  or  (?)  >"));
  // Keys from both consoles go into the same answer.
  door.send(master, "d");
  watcher.key("\r");
  EXPECT_TRUE(watcher.wait_for_text("Amount  $"));
  watcher.key("3");
  EXPECT_TRUE(watcher.wait_for_text("Amount  $3"));
  door.send(master, "0\r");
  EXPECT_NE(door.read_until(master, "2970").find("2970"), std::string::npos);
  EXPECT_TRUE(watcher.wait_for_text("$2970"));
  watcher.key("q");
  watcher.key("\r");
  EXPECT_TRUE(door.drain_until_exit(master));
  EXPECT_FALSE(door.dir().exists("node1/console.sock"));
  ::close(slave);
  ::close(master);
}

TEST(ConsoleSocket, ADoorKilledLeavesItsSocketForTheNextDoorToReplace) {
  e2e::DoorProcess killed{remote_caller};
  const std::string socket_path = make_node_folder(killed) + "/console.sock";
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  killed.start(pair[1], "fd:3", {"DICEY_CONSOLE=" + socket_path});
  killed.read_until(pair[0], prompt);
  killed.signal(SIGKILL);
  ASSERT_TRUE(killed.wait_exit());
  ASSERT_TRUE(killed.dir().exists("node1/console.sock"));
  ::close(pair[0]);
  ::close(pair[1]);

  e2e::DoorProcess next{remote_caller};
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  next.start(pair[1], "fd:3", {"DICEY_CONSOLE=" + socket_path});
  ::close(pair[1]);
  next.read_until(pair[0], prompt);
  Watcher watcher(socket_path);
  EXPECT_TRUE(watcher.read_until([&] { return watcher.shows("Select Bet"); }));
  next.send(pair[0], "q\r");
  EXPECT_TRUE(next.drain_until_exit(pair[0]));
  EXPECT_FALSE(killed.dir().exists("node1/console.sock"));
  ::close(pair[0]);
}

}  // namespace
