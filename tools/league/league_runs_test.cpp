// What a run leaves and says: a flag of a killed run does not block the node, a full
// disk leaves no torn line in the flow file or the visit log, and every run ends with
// one line saying what it did.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <variant>

#include "support/fake_disk.h"
#include "tools/league/attach_queue.h"
#include "tools/league/bso_path.h"
#include "tools/league/league_commands.h"
#include "tools/league/league_rig.h"

namespace league {
namespace {

constexpr std::time_t t0 = 1798135200;  // 2026-12-24 18:00 UTC

class LeagueRuns : public ::testing::Test {
 protected:
  LeagueRig rig{std::vector<std::string>{"Alpha BBS", "Bravo BBS"}};
  const RigBbs& hub = rig.hub();
  const RigBbs& alpha = rig.member(0);
  const RigBbs& bravo = rig.member(1);
  const BsoPaths to_hub = bso_paths(alpha.outbound, 21, hub.address);

  void SetUp() override {
    rig.write_players(alpha, {{"JOHN Doe", 5000}});
    rig.write_players(bravo, {{"BOB Ray", 9000}});
  }
};

// A run killed while it holds the node's flag: the next run clears what it left and
// queues; while that run still lives, or the flag is the mailer's, it is left alone.
TEST_F(LeagueRuns, AFlagLeftByAKilledRunIsClearedTheMailersIsNot) {
  int in_place[2], hold[2];
  ASSERT_EQ(::pipe(in_place), 0);
  ASSERT_EQ(::pipe(hold), 0);
  const pid_t run = ::fork();
  ASSERT_GE(run, 0);
  if (run == 0) {
    std::filesystem::create_directories(alpha.home + "/league/out");
    queue_file_attach(platform::real_disk(), to_hub, alpha.home + "/league/out/00010065.DLS",
                      [&](const std::string&) {
                        (void)!::write(in_place[1], "x", 1);
                        char c;
                        (void)!::read(hold[0], &c, 1);  // held here until killed
                      });
    ::_exit(0);
  }
  char c;
  ASSERT_EQ(::read(in_place[0], &c, 1), 1);
  ASSERT_TRUE(std::filesystem::exists(to_hub.bsy));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(rig.send(alpha, t0), 1);  // the run holding it still lives
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("busy"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(to_hub.bsy));
  ::kill(run, SIGKILL);
  ::waitpid(run, nullptr, 0);
  for (int fd : {in_place[0], in_place[1], hold[0], hold[1]}) ::close(fd);

  EXPECT_EQ(rig.send(alpha, t0 + 60), 0);
  EXPECT_EQ(rig.deliver(alpha, hub), std::vector<std::string>{"00010065.DLS"});
  EXPECT_FALSE(std::filesystem::exists(to_hub.bsy));
  // Nothing of the flag's making is left beside it.
  for (const std::string& name : names_in(to_hub.folder))
    EXPECT_EQ(name.find(".bsy"), std::string::npos) << name;

  // binkd's flag holds its own pid, whatever process that is now: never ours to clear.
  for (const std::string& mailers : {std::string("1\n"), std::to_string(::getpid()) + "\n", std::string()}) {
    write_file_text(to_hub.bsy, mailers);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(rig.send(alpha, t0 + 120), 1);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_file_text(to_hub.bsy), mailers);
  }
}

// A disk that fails one call on one path, and what the run says and leaves: the flow
// file to the hub and the visit log keep what they held, no flag or half made file is
// left, and a later run on a sound disk queues. A write stopped part way is the disk's
// own to take back (the platform's tests cut one short on a real file).
struct DiskFault {
  std::string name;
  platform::DiskCall call;
  std::string where;  // "~" stands for the member's home, "@" for its flow file to the hub
  int err;
  bool sending;          // the member's send, or else a refusal said through its log
  std::string reported;  // what the failure says before the errno's text
  bool copy_left;        // whether the score file waits in the member's out folder
};

void PrintTo(const DiskFault& f, std::ostream* os) {
  *os << f.name << ": " << f.where << " fails with " << std::strerror(f.err);
}

class LeagueDiskFaults : public LeagueRuns, public ::testing::WithParamInterface<DiskFault> {};

TEST_P(LeagueDiskFaults, SaysWhatFailedAndKeepsEveryFileWhole) {
  const DiskFault& f = GetParam();
  const std::string home = std::filesystem::canonical(alpha.home).string();
  const auto named = [&](std::string text) {
    for (std::size_t at; (at = text.find_first_of("~@")) != std::string::npos;)
      text.replace(at, 1, text[at] == '~' ? home : to_hub.flo);
    return text;
  };
  const std::string out = home + "/league/out/21-1-100-0";
  const std::string queued = "^/srv/bbs/doors/dicey/league/out/21-1-100-0/OTHER.DLS\r\n";
  const std::string logged =
      "12-24-2026 18:00:00 dicey-league: refused X.DLS from the inbound: it is damaged\r\n";
  std::filesystem::create_directories(to_hub.folder);
  write_file_text(to_hub.flo, queued);
  write_file_text(home + "/DICEY.LOG", logged);
  fakes::FaultyDisk disk;
  disk.faults.fail(f.call, named(f.where), f.err);
  rig.disk = &disk;

  std::string said;
  ::testing::internal::CaptureStderr();
  try {
    if (f.sending) {
      rig.send(alpha, t0);
    } else {
      LeagueLog(disk, home).refuse("refused 00010064.DLT from the inbound: it is damaged", t0);
    }
  } catch (const std::exception& e) {
    said = e.what();
  }
  said += ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(named(f.reported) + ": " + std::strerror(f.err)), std::string::npos) << said;
  EXPECT_EQ(read_file_text(to_hub.flo), queued);
  EXPECT_EQ(read_file_text(home + "/DICEY.LOG"), logged);
  EXPECT_EQ(names_in(to_hub.folder), std::vector<std::string>{std::filesystem::path(to_hub.flo).filename()});
  EXPECT_EQ(names_in(out),
            f.copy_left ? std::vector<std::string>{"00010065.DLS"} : std::vector<std::string>{});
  if (!f.sending) return;

  rig.disk = &platform::real_disk();
  EXPECT_EQ(rig.send(alpha, t0 + 60), 0);
  EXPECT_EQ(read_file_text(to_hub.flo), queued + "^" + out + "/00010065.DLS\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    OnAFaultyDisk, LeagueDiskFaults,
    ::testing::Values(
        // The line that queues the copy meets a full disk: the copy waits for the next run.
        DiskFault{"AFullDiskAtTheFlowFile", platform::DiskCall::append, "@", ENOSPC, true, "append @", true},
        // The copy cannot be put in place: nothing is queued that is not there.
        DiskFault{"AFullDiskAtTheCopy", platform::DiskCall::commit, "~/league/out/21-1-100-0/00010065.DLS",
                  ENOSPC, true, "replace ~/league/out/21-1-100-0/00010065.DLS", false},
        DiskFault{"ACopyItMayNotMake", platform::DiskCall::replace, "~/league/out/21-1-100-0/00010065.DLS",
                  EACCES, true, "create ~/league/out/21-1-100-0/00010065.DLS", false},
        // The visit log full: the refusal still reaches stderr, with why it is not logged.
        DiskFault{"AFullVisitLog", platform::DiskCall::append, "~/DICEY.LOG", ENOSPC, false,
                  "append DICEY.LOG", false}),
    [](const ::testing::TestParamInfo<DiskFault>& param) { return param.param.name; });

// A misspelt outbound is refused, as a missing inbound is, rather than made and queued
// into where the mailer never looks; a toss that could queue nothing takes nothing.
TEST_F(LeagueRuns, AMissingOutboundIsRefusedNotMade) {
  ASSERT_EQ(rig.send(alpha, t0), 0);
  rig.deliver(alpha, hub);
  for (const RigBbs* bbs : {&alpha, &hub}) {
    std::filesystem::remove_all(bbs->outbound);
    std::string said;
    try {
      bbs == &alpha ? rig.send(alpha, t0 + 60) : rig.toss(hub, t0 + 60);
    } catch (const std::exception& e) {
      said = e.what();
    }
    EXPECT_NE(said.find("the outbound " + bbs->outbound + " is no folder"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(bbs->outbound));
  }
  EXPECT_EQ(names_in(hub.inbound), std::vector<std::string>{"00010065.DLS"});
}

pid_t a_pid_that_is_gone() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

void made_minutes_ago(const std::string& path, int minutes) {
  const std::time_t when = std::time(nullptr) - minutes * 60;
  const timespec times[2] = {{when, 0}, {when, 0}};
  EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// What a killed run left goes with the next run: its temporary files (those of a run
// still going stay), and a socket under a league file's name is moved aside once
// rather than failing every toss.
TEST_F(LeagueRuns, WhatAKilledRunLeftGoesWithTheNextRun) {
  const std::string out = alpha.home + "/league/out/21-1-100-0";
  std::filesystem::create_directories(out);
  std::filesystem::create_directories(to_hub.folder);
  const std::string gone = std::to_string(a_pid_that_is_gone());
  const std::string left[] = {out + "/.00010065.DLS." + gone + ".tmp",
                              to_hub.folder + "/.00010064.bsy." + gone + ".tmp"};
  const std::string running = out + "/.00010065.DLS.1.tmp";
  for (const std::string& path : {left[0], left[1], running}) {
    write_file_text(path, "half");
    made_minutes_ago(path, 5);
  }
  ASSERT_EQ(rig.send(alpha, t0), 0);
  for (const std::string& path : left) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  EXPECT_TRUE(std::filesystem::exists(running));

  const std::string socket_path = hub.inbound + "/00010065.DLS";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(listener);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(rig.toss(hub, t0), 1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("refused 00010065.DLS"), std::string::npos);
  EXPECT_EQ(rig.toss(hub, t0 + 60), 0);
  EXPECT_EQ(rig.said, "dicey-league toss: nothing waits in the inbound " + hub.inbound);
}

// The last line of every run, as the tool prints it.
TEST_F(LeagueRuns, EveryRunEndsSayingWhatItDid) {
  const std::string members = "00010064.DLT for 21:1/101@fsxnet, 21:1/102@fsxnet";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(rig.toss(hub, t0), 0);
  EXPECT_EQ(rig.said, "dicey-league toss: nothing waits in the inbound " + hub.inbound);
  EXPECT_EQ(rig.send(alpha, t0), 0);
  EXPECT_EQ(rig.said, "dicey-league send: queued 00010065.DLS for 21:1/100@fsxnet");
  write_file_text(to_hub.bsy, "1\n");
  EXPECT_EQ(rig.send(alpha, t0), 1);
  EXPECT_EQ(rig.said,
            "dicey-league send: the mailer is in session, so waiting for the next run: 00010065.DLS for "
            "21:1/100@fsxnet");
  std::filesystem::remove(to_hub.bsy);
  EXPECT_EQ(rig.send(bravo, t0), 0);
  rig.deliver(alpha, hub);
  rig.deliver(bravo, hub);
  write_file_text(hub.inbound + "/00010077.DLS", "no league file\r\n");
  EXPECT_EQ(rig.toss(hub, t0 + 60), 1);
  EXPECT_EQ(rig.said, "dicey-league toss: took 2, refused 1, left 0 for the next run; queued " + members);
  EXPECT_EQ(rig.send(hub, t0 + 120), 0);
  EXPECT_EQ(rig.said, "dicey-league send: queued " + members);
  rig.deliver(hub, alpha);
  EXPECT_EQ(rig.toss(alpha, t0 + 180), 0);
  EXPECT_EQ(rig.said, "dicey-league toss: took 1, refused 0, left 0 for the next run");
  ::testing::internal::GetCapturedStderr();
}

// The insecure inbound is never read, but what waits there is told; and standings
// not yet held are said to be missing rather than shown as an empty bulletin.
TEST_F(LeagueRuns, TheSysopHearsOfFilesInTheInsecureInboundAndOfNoStandings) {
  const std::string insecure = alpha.home + "/../insecure";
  std::filesystem::create_directories(insecure);
  write_file_text(alpha.home + "/league.cfg",
                  read_file_text(alpha.home + "/league.cfg") + "insecure = " + insecure + "\n");
  write_file_text(insecure + "/00010064.DLT", "standings over a link without a password\r\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(rig.toss(alpha, t0), 0);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("warning: 1 league file waits in the insecure inbound"), std::string::npos) << said;
  EXPECT_NE(said.find("00010064.DLT"), std::string::npos) << said;
  EXPECT_NE(read_file_text(alpha.home + "/DICEY.LOG").find("00010064.DLT"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(insecure + "/00010064.DLT"));

  const auto opened = open_league_home(alpha.home, platform::real_disk());
  ASSERT_TRUE(std::holds_alternative<LeagueHome>(opened));
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(show_standings(std::get<LeagueHome>(opened), false), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("no standings are held yet"), std::string::npos);
}

}  // namespace
}  // namespace league
