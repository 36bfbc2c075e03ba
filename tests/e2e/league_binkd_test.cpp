// The league as sysops run it: a hub and two member BBSes on this machine, each with
// its own home, its own binkd on a loopback port and session passwords; callers visit
// both members through the launcher, then send, a poll, toss at the hub, a poll and
// toss at the members. Every wait is bounded and waits for the thing itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "e2e/door_process.h"
#include "e2e/json_reader.h"
#include "e2e/launched_door.h"
#include "platform/os/unique_fd.h"

namespace {

namespace fs = std::filesystem;
using platform::UniqueFd;

const std::string binkd = "/usr/sbin/binkd";
const std::string prompt = "Select Bet  or  (?)  > ";
const std::string leaving = "Leaving The DICEY table...";
// Generous, for a loaded two-core machine: each wait ends as soon as its thing happens.
constexpr double poll_seconds = 60;

double seconds_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_text(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A loopback port nobody listens on at this moment.
int free_port() {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
    throw std::runtime_error(std::string("no free port: ") + std::strerror(errno));
  }
  return ntohs(addr.sin_port);
}

bool accepts(int port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  return ::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
}

// Waits until `holds` or `seconds` pass, looking again every few milliseconds.
template <typename Condition>
bool wait_for(Condition holds, double seconds) {
  const double end = seconds_now() + seconds;
  while (!holds()) {
    if (seconds_now() >= end) return false;
    ::usleep(20000);
  }
  return true;
}

// A program in its own process group, its output in `log`; the group ends with it.
class Program {
 public:
  Program(const std::vector<std::string>& argv, const std::string& log) {
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ != 0) return;
    ::setpgid(0, 0);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    for (int fd = 3; fd < 256; ++fd) ::close(fd);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ~Program() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    if (wait(5) < 0) {
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Whether it has ended; it is reaped then.
  bool ended() {
    if (pid_ <= 0) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
  }

  // The exit status, or -1 if it had not ended after `seconds`.
  int wait(double seconds) {
    int status = 0;
    const bool ended = wait_for([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, seconds);
    if (!ended) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
};

// Runs a program to its end within `seconds`; its status and what it printed.
std::pair<int, std::string> run(const std::vector<std::string>& argv, const fakes::TempDir& scratch,
                                double seconds = poll_seconds) {
  const std::string log = scratch.file("run.log");
  fs::remove(log);
  Program program(argv, log);
  const int status = program.wait(seconds);
  return {status, read_text(log)};
}

std::string record(const std::string& name, float wallet) {
  std::string bytes = name;
  bytes.resize(25, ' ');
  char le[4];
  std::memcpy(le, &wallet, 4);  // the machine is little-endian, as the player file is
  return bytes + std::string(le, 4) + "12-01-2026      ";
}

std::string door32(const std::string& name) {
  return "2\r\n5\r\n38400\r\nTest BBS\r\n1\r\n" + name + "\r\n\r\n20\r\n30\r\n1\r\n1\r\n";
}

struct Node {
  Node(std::string name_, std::string address_) : name(std::move(name_)), address(std::move(address_)) {}
  std::string name;
  std::string address;
  int port = 0;
  e2e::DoorHome home;
  fakes::TempDir ftn;  // the mailer's side: outbound, inbounds, binkd.cfg and its log
  std::unique_ptr<Program> server;

  std::string outbound() const { return ftn.file("out"); }
  std::string inbound() const { return ftn.file("in"); }
  std::string cfg() const { return ftn.file("binkd.cfg"); }
};

// One caller's visit through the launcher: the opening screen, then quit.
void visit(const Node& node, const std::string& caller) {
  node.home.dir().write("door32.sys", door32(caller));
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  UniqueFd line(pair[0]);
  e2e::LaunchedDoor door;
  door.start({"--home", node.home.path(), node.home.dir().file("DOOR32.SYS")}, {pair[1]});
  ::close(pair[1]);
  const std::string shown = e2e::read_until(line.get(), prompt, poll_seconds);
  ASSERT_NE(shown.find(prompt), std::string::npos) << door.errors() << shown;
  e2e::send(line.get(), "q\r");
  const std::string left = e2e::read_until(line.get(), leaving, poll_seconds);
  ASSERT_NE(left.find(leaving), std::string::npos) << door.errors() << left;
  ASSERT_EQ(door.wait_exit(poll_seconds), 0) << door.errors();
}

class LeagueOverBinkd : public ::testing::Test {
 protected:
  // Off, and the hub and Alpha know no password for their link.
  bool alpha_protected = true;
  // On, and each member shares a key with the hub that signs the files between them.
  bool keyed = false;
  Node hub{"Hub BBS", "21:1/100@fsxnet"};
  Node alpha{"Alpha BBS", "21:1/101@fsxnet"};
  Node bravo{"Bravo BBS", "21:1/102@fsxnet"};
  fakes::TempDir scratch;

  void SetUp() override {
    if (::access(binkd.c_str(), X_OK) != 0)
      GTEST_SKIP() << binkd << " is not installed; the mailer test needs it";
    // A port found free may be taken by another program before binkd binds it; then
    // every node starts again on new ones.
    for (int attempt = 1; !start_servers(); ++attempt) {
      ASSERT_LT(attempt, 3) << "binkd does not listen:\n"
                            << read_text(hub.ftn.file("binkd.log")) << read_text(alpha.ftn.file("binkd.log"))
                            << read_text(bravo.ftn.file("binkd.log"));
    }
  }

  bool start_servers() {
    Node* nodes[] = {&hub, &alpha, &bravo};
    for (Node* node : nodes) node->server.reset();
    for (Node* node : nodes) node->port = free_port();
    for (Node* node : nodes) configure(*node);
    for (Node* node : nodes) {
      node->server = std::make_unique<Program>(std::vector<std::string>{binkd, "-s", node->cfg()},
                                               node->ftn.file("server.out"));
      Program& server = *node->server;
      const int port = node->port;
      if (!wait_for([&] { return accepts(port) || server.ended(); }, poll_seconds) || server.ended()) {
        return false;
      }
    }
    return true;
  }

  // binkd.cfg as the README gives it for the hub or a member (examples/league/), made
  // this node's: its folders in its scratch folder, its port and its peers on the
  // loopback; and league.cfg in the home.
  void configure(Node& node) {
    for (const char* folder : {"out", "in", "insecure"}) fs::create_directories(node.ftn.file(folder));
    std::string cfg = read_text(std::string(DICEY_SOURCE_DIR) + "/examples/league/binkd-" +
                                (&node == &hub ? "hub" : "member") + ".cfg");
    const auto put = [&cfg](const std::string& from, const std::string& to) {
      for (std::size_t at = cfg.find(from); at != std::string::npos; at = cfg.find(from, at + to.size())) {
        cfg.replace(at, from.size(), to);
      }
    };
    const auto loopback = [](const Node& peer) { return "127.0.0.1:" + std::to_string(peer.port); };
    if (&node == &bravo) {
      for (const auto& [from, to] : {std::pair<std::string, std::string>{"Alpha", "Bravo"},
                                     {"21:1/101@fsxnet", bravo.address},
                                     {"SeCrEt1", "SeCrEt2"}}) {
        put(from, to);
      }
    }
    if (!alpha_protected && &node != &bravo) put(" SeCrEt1", " -");
    put("hub.example.net:24554", loopback(hub));
    put("alpha.example.net:24554", loopback(alpha));
    put("bravo.example.net:24554", loopback(bravo));
    put("/var/spool/ftn", node.ftn.path());
    put("/var/log/binkd/binkd.log", node.ftn.file("binkd.log"));
    // On this machine only: the loopback, and one try, so a failed poll ends at once.
    put("iport 24554", "iport " + std::to_string(node.port) + "\nbindaddr 127.0.0.1\ntry 1");
    EXPECT_EQ(cfg.find("example.net"), std::string::npos) << cfg;
    EXPECT_EQ(cfg.find("/var/"), std::string::npos) << cfg;
    write_text(node.cfg(), cfg);
    std::string members;
    if (&node == &hub)
      members = "[members]\n" + alpha.address + " = Alpha BBS\n" + bravo.address + " = Bravo BBS\n";
    if (keyed) {
      if (&node == &hub) {
        members += "[keys]\n" + alpha.address + " = Alpha's s3cret\n" + bravo.address + " = Bravo's s3cret\n";
      } else {
        members += "key = " + std::string(&node == &alpha ? "Alpha's" : "Bravo's") + " s3cret\n";
      }
    }
    node.home.dir().write("league.cfg",
                          "[league]\nname = DICEY High Rollers League\naddress = " + node.address +
                              "\nbbs = " + node.name + "\nhub = " + hub.address +
                              "\noutbound = " + node.outbound() + "\ninbound = " + node.inbound() +
                              "\ninsecure = " + node.ftn.file("insecure") + "\n" + members);
    fs::permissions(node.home.dir().file("league.cfg"), fs::perms::owner_read | fs::perms::owner_write);
  }

  // Runs the command, which must go through; what it printed.
  std::string league(const Node& node, const std::string& command) {
    const auto [status, said] = run({DICEY_LEAGUE_PATH, "--home", node.home.path(), command}, scratch);
    EXPECT_EQ(status, 0) << node.name << " " << command << ": " << said;
    return said;
  }

  // binkd polls `peers` from `node` once and ends; the files it carried are in place.
  void poll(const Node& node, const std::vector<const Node*>& peers) {
    std::vector<std::string> argv = {binkd, "-p"};
    for (const Node* peer : peers) {
      argv.push_back("-P");
      argv.push_back(peer->address);
    }
    argv.push_back(node.cfg());
    const auto [status, said] = run(argv, scratch);
    EXPECT_EQ(status, 0) << said << read_text(node.ftn.file("binkd.log"));
  }

  bool arrived(const Node& node, const std::string& name) {
    return wait_for([&] { return fs::exists(node.inbound() + "/" + name); }, poll_seconds);
  }
};

TEST_F(LeagueOverBinkd, EveryMemberShowsBothBbsesPlayersRichestFirst) {
  alpha.home.dir().write("PLAYERS.DAT", record("JANE Roe", 7000) + record("OLD Timer", 150));
  bravo.home.dir().write("PLAYERS.DAT", record("BOB Brown", 9000) + record("SUE Park", 4500) +
                                            record("EVIL \"},{\\ M\x81ller", 100));
  visit(alpha, "Jane Roe");
  visit(alpha, "Amy Adams");  // a new player, with the stake of 3000
  visit(bravo, "Bob Brown");

  // Each run ends with one line saying what it did; before any standings, show says so.
  const auto [shown, none] = run({DICEY_LEAGUE_PATH, "--home", alpha.home.path(), "show"}, scratch);
  EXPECT_EQ(shown, 1);
  EXPECT_NE(none.find("no standings are held yet"), std::string::npos) << none;
  EXPECT_EQ(league(alpha, "toss"),
            "dicey-league toss: nothing waits in the inbound " + alpha.inbound() + "\n");
  EXPECT_EQ(league(alpha, "send"), "dicey-league send: queued 00010065.DLS for 21:1/100@fsxnet\n");
  league(bravo, "send");
  poll(alpha, {&hub});
  poll(bravo, {&hub});
  ASSERT_TRUE(arrived(hub, "00010065.DLS"));
  ASSERT_TRUE(arrived(hub, "00010066.DLS"));
  EXPECT_EQ(league(hub, "toss"),
            "dicey-league toss: took 2, refused 0, left 0 for the next run; queued 00010064.DLT for "
            "21:1/101@fsxnet, 21:1/102@fsxnet\n");
  poll(hub, {&alpha, &bravo});
  for (const Node* member : {&alpha, &bravo}) {
    ASSERT_TRUE(arrived(*member, "00010064.DLT")) << member->name;
    EXPECT_EQ(league(*member, "toss"), "dicey-league toss: took 1, refused 0, left 0 for the next run\n");
    const std::string screen = member->home.dir().read("league.scr");
    std::size_t at = 0;
    for (const char* row : {"BOB Brown                $ 9000          Bravo BBS",
                            "JANE Roe                 $ 7000          Alpha BBS",
                            "SUE Park                 $ 4500          Bravo BBS",
                            "AMY Adams                $ 3000          Alpha BBS",
                            "OLD Timer                $ 150           Alpha BBS"}) {
      at = screen.find(row, at);
      ASSERT_NE(at, std::string::npos) << member->name << " lacks, in order, " << row << ":\n" << screen;
    }
    // The visits log their lines; the league logs only what it refused, and refused nothing.
    if (member->home.dir().exists("DICEY.LOG")) {
      const std::string log = member->home.dir().read("DICEY.LOG");
      EXPECT_EQ(log.find("dicey-league"), std::string::npos) << log;
    }
  }
  // The standings as a web page takes them: valid JSON, richest first, with name, bbs
  // and wallet, and a name made to break out of its string read back as it was.
  const auto [status, text] =
      run({DICEY_LEAGUE_PATH, "--home", bravo.home.path(), "show", "--json"}, scratch);
  EXPECT_EQ(status, 0) << text;
  EXPECT_EQ(text, bravo.home.dir().read("league.json"));
  const json::Value parsed = json::parse(text);
  ASSERT_NE(parsed.array(), nullptr) << text;
  struct Row {
    std::string name, bbs;
    double wallet;
  } expected[] = {{"BOB Brown", "Bravo BBS", 9000}, {"JANE Roe", "Alpha BBS", 7000},
                  {"SUE Park", "Bravo BBS", 4500},  {"AMY Adams", "Alpha BBS", 3000},
                  {"OLD Timer", "Alpha BBS", 150},  {"EVIL \"},{\\ M\xc3\xbcller", "Bravo BBS", 100}};
  ASSERT_EQ(parsed.array()->size(), std::size(expected)) << text;
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const json::Object* player = (*parsed.array())[i].object();
    ASSERT_NE(player, nullptr) << text;
    EXPECT_EQ(player->at("name").string(), expected[i].name) << text;
    EXPECT_EQ(player->at("bbs").string(), expected[i].bbs) << text;
    EXPECT_EQ(player->at("wallet").number(), expected[i].wallet) << text;
  }
  // The attached files were removed once sent, as "^" asks.
  EXPECT_TRUE(fs::is_empty(alpha.home.dir().file("league/out/21-1-100-0")));
  EXPECT_TRUE(fs::is_empty(hub.home.dir().file("league/out/21-1-101-0")));
  // And the check of each BBS finds nothing amiss after the night's exchange.
  for (const Node* node : {&hub, &alpha, &bravo}) {
    const auto [checked, report] = run({DICEY_LEAGUE_PATH, "--home", node->home.path(), "check"}, scratch);
    EXPECT_EQ(checked, 0) << node->name << ":\n" << report;
    EXPECT_NE(report.find("dicey-league check: no problems"), std::string::npos) << report;
  }
}

// Bravo's sysop sends, over its own protected link, a file as a BBS the league does not
// have and one damaged on the way: both reach the hub's secure inbound, and its toss
// refuses both, moves them aside, logs them and makes no standings.
TEST_F(LeagueOverBinkd, TheHubRefusesAForgedAndADamagedFile) {
  bravo.home.dir().write("PLAYERS.DAT", record("MALLORY Fake", 1e9f));
  const std::string genuine = bravo.home.dir().read("league.cfg");
  std::string posing = genuine;
  posing.replace(posing.find(bravo.address), bravo.address.size(), "21:1/119@fsxnet");
  bravo.home.dir().write("league.cfg", posing);
  league(bravo, "send");
  bravo.home.dir().write("league.cfg", genuine);
  league(bravo, "send");
  const std::string copy = bravo.home.dir().file("league/out/21-1-100-0/00010066.DLS");
  std::string bytes = read_text(copy);
  bytes[bytes.find("MALLORY")] = 'W';
  write_text(copy, bytes);
  poll(bravo, {&hub});
  ASSERT_TRUE(arrived(hub, "00010077.DLS"));
  ASSERT_TRUE(arrived(hub, "00010066.DLS"));

  const auto [status, said] = run({DICEY_LEAGUE_PATH, "--home", hub.home.path(), "toss"}, scratch);
  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("refused 00010077.DLS from the inbound: 21:1/119@fsxnet is no member"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("refused 00010066.DLS from the inbound: its checksum does not match"),
            std::string::npos)
      << said;
  const std::string log = hub.home.dir().read("DICEY.LOG");
  EXPECT_NE(log.find("dicey-league: refused 00010077.DLS"), std::string::npos) << log;
  EXPECT_NE(log.find("dicey-league: refused 00010066.DLS"), std::string::npos) << log;
  EXPECT_TRUE(hub.home.dir().exists("league/bad/00010077.DLS"));
  EXPECT_TRUE(hub.home.dir().exists("league/bad/00010066.DLS"));
  EXPECT_TRUE(fs::is_empty(hub.inbound()));
  EXPECT_FALSE(hub.home.dir().exists("league.scr"));
  EXPECT_FALSE(hub.home.dir().exists("league/STANDING.DLT"));
}

class LeagueOverBinkdWithKeys : public LeagueOverBinkd {
 protected:
  LeagueOverBinkdWithKeys() { keyed = true; }
};

// Bravo's sysop, over Bravo's own protected link, sends a file as Alpha signed with
// Bravo's key: the hub refuses it. Alpha's own signed file is taken, and the standings
// signed for Alpha are taken there.
TEST_F(LeagueOverBinkdWithKeys, AMemberCannotPassForAnother) {
  bravo.home.dir().write("PLAYERS.DAT", record("MALLORY Fake", 1e9f));
  const std::string genuine = bravo.home.dir().read("league.cfg");
  std::string posing = genuine;
  posing.replace(posing.find(bravo.address), bravo.address.size(), alpha.address);
  bravo.home.dir().write("league.cfg", posing);
  league(bravo, "send");
  poll(bravo, {&hub});
  ASSERT_TRUE(arrived(hub, "00010065.DLS"));
  const auto [status, said] = run({DICEY_LEAGUE_PATH, "--home", hub.home.path(), "toss"}, scratch);
  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("refused 00010065.DLS from the inbound: it bears no true signature"), std::string::npos)
      << said;
  EXPECT_FALSE(hub.home.dir().exists("league/members/21-1-101-0.DLS"));

  alpha.home.dir().write("PLAYERS.DAT", record("JANE Roe", 7000));
  league(alpha, "send");
  poll(alpha, {&hub});
  ASSERT_TRUE(arrived(hub, "00010065.DLS"));
  league(hub, "toss");
  poll(hub, {&alpha});
  ASSERT_TRUE(arrived(alpha, "00010064.DLT"));
  league(alpha, "toss");
  const std::string screen = alpha.home.dir().read("league.scr");
  EXPECT_NE(screen.find("JANE Roe"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("MALLORY"), std::string::npos) << screen;
}

// Alpha's signed file has come over binkd; while the hub's toss runs, something that
// writes the inbound (binkd's overwrite, or anyone) keeps putting Bravo's file posing
// as Alpha under its name. Whatever the hub holds, shows or queues is a file it checked.
TEST_F(LeagueOverBinkdWithKeys, AFileSwappedInWhileTheHubTossesIsNeverTaken) {
  alpha.home.dir().write("PLAYERS.DAT", record("JANE Roe", 7000));
  league(alpha, "send");
  poll(alpha, {&hub});
  ASSERT_TRUE(arrived(hub, "00010065.DLS"));
  const std::string arrival = hub.inbound() + "/00010065.DLS";
  const std::string checked = read_text(arrival);
  bravo.home.dir().write("PLAYERS.DAT", record("MALLORY Fake", 1e9f));
  const std::string genuine = bravo.home.dir().read("league.cfg");
  const auto posing_as = [&](const std::string& address) {
    std::string posing = genuine;
    posing.replace(posing.find(bravo.address), bravo.address.size(), address);
    bravo.home.dir().write("league.cfg", posing);
    league(bravo, "send");
    const std::string number = address == alpha.address ? "00010065" : "00010077";
    return read_text(bravo.home.dir().file("league/out/21-1-100-0/" + number + ".DLS"));
  };
  const std::string forged = posing_as(alpha.address);
  const std::string stranger = posing_as("21:1/119@fsxnet");
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    // Files the hub reads and refuses too, so that its run lasts.
    for (int i = 0; i < 30; ++i)
      write_text(hub.inbound() + "/0001" + std::to_string(7000 + i) + ".DLS", stranger);
    write_text(arrival, checked);
    std::atomic<bool> done{false};
    std::thread writer([&] {
      for (bool swap = true; !done; swap = !swap) {
        write_text(hub.inbound() + "/.swap", swap ? forged : checked);
        fs::rename(hub.inbound() + "/.swap", arrival);
      }
    });
    run({DICEY_LEAGUE_PATH, "--home", hub.home.path(), "toss"}, scratch);
    done = true;
    writer.join();
    for (const auto& entry : fs::recursive_directory_iterator(hub.home.path())) {
      const std::string path = entry.path().string();
      if (!entry.is_regular_file() || path.find("/league/bad/") != std::string::npos ||
          path.ends_with("/DICEY.LOG")) {
        continue;
      }
      EXPECT_EQ(read_text(path).find("MALLORY"), std::string::npos) << path;
    }
    fs::remove_all(hub.inbound());
    fs::create_directories(hub.inbound());
  }
}

class LeagueOverAnUnprotectedLink : public LeagueOverBinkd {
 protected:
  LeagueOverAnUnprotectedLink() { alpha_protected = false; }
};

// binkd files what an unprotected session brings in the insecure inbound: never taken,
// but the hub's sysop hears that it waits there.
TEST_F(LeagueOverAnUnprotectedLink, AFileFromItIsNeverTaken) {
  alpha.home.dir().write("PLAYERS.DAT", record("JANE Roe", 7000));
  league(alpha, "send");
  poll(alpha, {&hub});
  ASSERT_TRUE(wait_for([&] { return fs::exists(hub.ftn.file("insecure/00010065.DLS")); }, poll_seconds))
      << read_text(hub.ftn.file("binkd.log"));
  const std::string said = league(hub, "toss");
  EXPECT_NE(said.find("warning: 1 league file waits in the insecure inbound " + hub.ftn.file("insecure") +
                      " (00010065.DLS)"),
            std::string::npos)
      << said;
  EXPECT_NE(hub.home.dir().read("DICEY.LOG").find("00010065.DLS"), std::string::npos);
  EXPECT_FALSE(hub.home.dir().exists("league.scr"));
  EXPECT_FALSE(hub.home.dir().exists("league/members/21-1-101-0.DLS"));
}

// Every file under `folder` and its bytes, by its path.
std::map<std::string, std::string> tree(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    files[entry.path().string()] = entry.is_regular_file() ? read_text(entry.path().string()) : "(folder)";
  }
  return files;
}

TEST(LeagueWithoutConfiguration, LeavesTheBbsAsItIs) {
  Node bbs("Plain BBS", "");
  visit(bbs, "Jane Roe");
  const auto before = tree(bbs.home.path());
  fakes::TempDir scratch;
  for (const char* command : {"send", "toss", "show"}) {
    const auto [status, said] = run({DICEY_LEAGUE_PATH, "--home", bbs.home.path(), command}, scratch);
    EXPECT_EQ(status, 1) << command;
    EXPECT_NE(said.find("league.cfg"), std::string::npos) << said;
  }
  EXPECT_EQ(tree(bbs.home.path()), before);
}

}  // namespace
