// The real door with a caller on a socket, a telnet socket and a pseudo-terminal: the
// bytes the caller receives, a hang-up, the host's signals, and an idle door's CPU.
#include <gtest/gtest.h>

#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "e2e/door_process.h"

namespace {

const std::string yellow = "\x1b[1;33;40m";
const std::string white = "\x1b[1;37;40m";
const std::string prompt = "Select Bet  or  (?)  > ";
const std::vector<std::string> remote_caller{"--speed", "2400", "--name", "JANE ROE", "--first", "JANE"};

struct SocketCaller : ::testing::Test {
  e2e::DoorProcess door{remote_caller};
  int caller = -1;
  void SetUp() override {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    caller = pair[0];
    door.start(pair[1]);
    ::close(pair[1]);
  }
  void TearDown() override {
    if (caller >= 0) ::close(caller);
  }
  // The wallet in the account file, as the four bytes of its single.
  std::string wallet_bytes() const { return door.dir().read("PLAYERS.DAT").substr(25, 4); }
};

const std::string wallet_3000("\x00\x80\x3b\x45", 4);
const std::string wallet_2990("\x00\xe0\x3a\x45", 4);

TEST_F(SocketCaller, AVisitPlaysAndLeavesAsTheBbsExpects) {
  const std::string sys_before = door.dir().read("PCBOARD.SYS");
  const std::string opening = door.read_until(caller, prompt);
  EXPECT_EQ(opening.substr(0, 2 * (yellow.size() + 4)), yellow + "\f\r\n\r" + yellow + "\f\r\n\r");
  EXPECT_NE(opening.find("\x1b[1;36;40mIn Your Wallet  > $\x1b[1;31;40m3000\r\n\r"), std::string::npos);

  door.send(caller, "d\r");
  EXPECT_NE(door.read_until(caller, "Amount  $").find(yellow + "PASS LINE\r\n\r"), std::string::npos);
  door.send(caller, "10\r");
  EXPECT_NE(door.read_until(caller, prompt).find("\x1b[1;31;40m2990\r\n\r"), std::string::npos);
  door.send(caller, "q\r");
  const std::string leaving = door.read_until(caller, "\x04never");  // to the end of the line
  EXPECT_NE(leaving.find(white + "     | Home of DICEY DOOR  -  Tallowood BBS |\r\n\r"), std::string::npos);
  EXPECT_NE(leaving.find("\x1b[1;34;40m          Leaving The DICEY table...\r\n\r"), std::string::npos);
  ASSERT_TRUE(door.wait_exit());

  EXPECT_EQ(wallet_bytes(), wallet_3000);  // the stake came back before the first throw
  EXPECT_NE(door.dir().read("hicard.scr").find("JANE Roe"), std::string::npos);
  EXPECT_FALSE(door.dir().exists("DOORPCH.ERR"));
  EXPECT_EQ(door.dir().read("PCBOARD.SYS"), sys_before);
}

TEST_F(SocketCaller, AHangUpAtAPromptEndsTheDoorAtOnceSavingNothing) {
  const std::string sys_before = door.dir().read("PCBOARD.SYS");
  door.read_until(caller, prompt);
  door.send(caller, "d\r10\r");
  door.read_until(caller, "2990");
  door.read_until(caller, prompt);
  ::close(caller);
  caller = -1;
  // No leaving sequence, so none of its pauses.
  ASSERT_TRUE(door.wait_exit(2.0));
  EXPECT_EQ(wallet_bytes(), wallet_3000);
  EXPECT_FALSE(door.dir().exists("DOORPCH.ERR"));
  EXPECT_FALSE(door.dir().exists("hicard.scr"));
  EXPECT_EQ(door.dir().read("PCBOARD.SYS"), sys_before);
}

TEST_F(SocketCaller, TheHostsSigtermLeavesThroughTheLeavingSequence) {
  door.read_until(caller, prompt);
  door.send(caller, "d\r10\r");
  door.read_until(caller, prompt);
  door.signal(SIGTERM);
  EXPECT_NE(door.read_until(caller, "table...").find("Leaving The DICEY table..."), std::string::npos);
  ASSERT_TRUE(door.wait_exit());
  EXPECT_EQ(wallet_bytes(), wallet_2990);  // saved as it was: the stake on the table is not refunded
  const std::string log = door.dir().read("DICEY.LOG");
  const std::string wallets = std::string(9, ' ') + "3000" + std::string(10, ' ') + "2990";
  EXPECT_EQ(log.substr(log.size() - wallets.size() - 9), wallets + " signal\r\n") << log;
}

// A name from the host's caller record reaches the visit log with its controls marked:
// a sysop reads DICEY.LOG in a UTF-8 terminal, which takes C2 9B for CSI.
TEST(VisitLog, ACallersNameCarriesNoControlIntoTheLog) {
  const std::string name =
      "JANE \xc2\x9b"
      "2JROE";
  e2e::DoorProcess door{{"--speed", "2400", "--name", name, "--first", "JANE"}};
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  door.start(pair[1]);
  ::close(pair[1]);
  door.read_until(pair[0], prompt);
  door.send(pair[0], "q\r");
  ASSERT_TRUE(door.wait_exit());
  ::close(pair[0]);
  const std::string log = door.dir().read("DICEY.LOG");
  EXPECT_EQ(log.find("\xc2\x9b"), std::string::npos) << log;
  EXPECT_NE(log.find(" JANE ?2JROE "), std::string::npos) << log;
}

// A host that stops a node asks the door to end and takes the line away at once: the
// visit leaves as asked, with the wallet saved, though the line is gone. The door is
// held stopped meanwhile, so it meets both at its next look, as a busy door would.
struct LineTakenAway {
  const char* what;
  bool pty;         // the caller on a pseudo-terminal whose master closes
  bool hangup_too;  // the host's SIGHUP follows, as a terminal's hang-up sends it
};

void PrintTo(const LineTakenAway& c, std::ostream* os) {
  *os << c.what;
}

class SigtermThenTheLineCloses : public testing::TestWithParam<LineTakenAway> {};

TEST_P(SigtermThenTheLineCloses, LeavesWithTheWalletSaved) {
  const LineTakenAway& c = GetParam();
  e2e::DoorProcess door{remote_caller};
  int caller = -1;
  int kept = -1;
  if (c.pty) {
    char name[256];
    ASSERT_EQ(::openpty(&caller, &kept, name, nullptr, nullptr), 0);
    door.start(-1, "", {std::string("DICEY_COM1=") + name});
  } else {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    caller = pair[0];
    door.start(pair[1]);
    ::close(pair[1]);
  }
  door.read_until(caller, prompt);
  door.send(caller, "d\r10\r");
  door.read_until(caller, prompt);

  ASSERT_EQ(::kill(door.pid(), SIGSTOP), 0);
  door.signal(SIGTERM);
  if (kept >= 0) ::close(kept);
  ::close(caller);
  if (c.hangup_too) door.signal(SIGHUP);
  ASSERT_EQ(::kill(door.pid(), SIGCONT), 0);
  ASSERT_TRUE(door.wait_exit());

  EXPECT_EQ(door.dir().read("PLAYERS.DAT").substr(25, 4), wallet_2990);
  EXPECT_NE(door.dir().read("hicard.scr").find("JANE Roe"), std::string::npos);
  EXPECT_FALSE(door.dir().exists("DOORPCH.ERR"));
  const std::string log = door.dir().read("DICEY.LOG");
  EXPECT_EQ(log.substr(log.size() - 9), " signal\r\n") << log;
}

INSTANTIATE_TEST_SUITE_P(Lines, SigtermThenTheLineCloses,
                         testing::Values(LineTakenAway{"socket", false, false},
                                         LineTakenAway{"pseudo_terminal", true, false},
                                         LineTakenAway{"socket_then_sighup", false, true}));

TEST_F(SocketCaller, AnIdleDoorSleepsInPoll) {
  door.read_until(caller, prompt);
  ::usleep(200000);
  const double before = door.cpu_seconds();
  ::usleep(1500000);
  const double used = door.cpu_seconds() - before;
  // A loop that spins would use the whole 1.5 s; the door's own check is far stricter.
  EXPECT_LT(used, 0.0075) << used;
  const auto sent = std::chrono::steady_clock::now();
  door.send(caller, "s");
  EXPECT_NE(door.read_until(caller, "s", 1.0).find("s"), std::string::npos);
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(100));
}

// A host that starts the door with its standard streams closed leaves a caller on them
// who is not there: the door ends at once as after a hang-up, instead of taking its
// own output, written into the descriptors it opened in their place, as keys.
TEST(StdioCaller, ClosedStandardStreamsAreACallerWhoHungUp) {
  e2e::DoorProcess door{remote_caller};
  const std::string sys_before = door.dir().read("PCBOARD.SYS");
  door.close_standard_streams();
  door.start(-1, "", {"DICEY_COM1=stdio"});
  ASSERT_TRUE(door.wait_exit(5.0));
  EXPECT_EQ(door.exit_status(), 0);
  EXPECT_FALSE(door.dir().exists("DOORPCH.ERR"));
  EXPECT_FALSE(door.dir().exists("hicard.scr"));
  EXPECT_EQ(door.dir().read("PCBOARD.SYS"), sys_before);
}

TEST(TelnetCaller, NegotiationNeverReachesAnAnswer) {
  e2e::DoorProcess door{remote_caller};
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  door.start(pair[1], "telnet:3");
  ::close(pair[1]);
  const int caller = pair[0];
  const std::string first = door.read_until(caller, prompt);
  // The door offers to echo and to suppress go-ahead, as a character-mode server does.
  EXPECT_NE(first.find("\xff\xfb\x01"), std::string::npos);
  EXPECT_NE(first.find("\xff\xfb\x03"), std::string::npos);
  // Agreement, an option of our own, a window size, then "s" with telnet's CR NUL.
  door.send(caller,
            std::string("\xff\xfd\x01\xff\xfd\x03\xff\xfb\x18\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0", 18) +
                std::string("s\r\0", 3));
  const std::string listing = door.read_until(caller, prompt);
  EXPECT_NE(listing.find("        Player Bets"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("Try Again"), std::string::npos);
  door.send(caller, "q\r\n");
  EXPECT_NE(door.read_until(caller, "table...").find("Leaving The DICEY table..."), std::string::npos);
  EXPECT_TRUE(door.wait_exit());
  ::close(caller);
}

TEST(PtyCaller, AVisitOverAPseudoTerminal) {
  e2e::DoorProcess door{remote_caller};
  int master = -1;
  int slave = -1;
  char name[256];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  door.start(-1, "", {std::string("DICEY_COM1=") + name});
  EXPECT_NE(door.read_until(master, prompt).find("In Your Wallet"), std::string::npos);
  door.send(master, "q\r");
  EXPECT_NE(door.read_until(master, "table...").find("Leaving The DICEY table..."), std::string::npos);
  EXPECT_TRUE(door.wait_exit());
  EXPECT_FALSE(door.dir().exists("DOORPCH.ERR"));
  ::close(slave);
  ::close(master);
}

}  // namespace
