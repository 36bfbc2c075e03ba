// check over a league in one scratch folder: a sound BBS passes, and one with many
// faults hears of every one of them in a single run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tools/league/bso_path.h"
#include "tools/league/league_check.h"
#include "tools/league/league_rig.h"

namespace league {
namespace {

constexpr std::time_t t0 = 1798135200;  // 2026-12-24 18:00 UTC

// The check reads ages from the files' times, set here on the tests' clock.
void made_at(const std::string& path, std::time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

class LeagueCheck : public ::testing::Test {
 protected:
  LeagueRig rig{std::vector<std::string>{"Alpha BBS"}};
  const RigBbs& hub = rig.hub();
  const RigBbs& alpha = rig.member(0);

  void SetUp() override {
    rig.write_players(alpha, {{"JOHN Doe", 5000}});
    rig.write_players(hub, {{"HUB Host", 100}});
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(rig.send(alpha, t0), 0);
    rig.deliver(alpha, hub);
    ASSERT_EQ(rig.toss(hub, t0 + 60), 0);
    rig.deliver(hub, alpha);
    ASSERT_EQ(rig.toss(alpha, t0 + 120), 0);
    ::testing::internal::GetCapturedStderr();
  }

  std::string check(const RigBbs& bbs, std::time_t now, int status) const {
    std::string report;
    EXPECT_EQ(check_league(bbs.home, platform::real_disk(), now, report), status) << report;
    return report;
  }
};

TEST_F(LeagueCheck, ASoundLeagueHasNoProblems) {
  for (const RigBbs* bbs : {&hub, &alpha}) {
    const std::string report = check(*bbs, t0 + 600, 0);
    EXPECT_TRUE(report.ends_with("dicey-league check: no problems\n")) << report;
  }
}

TEST_F(LeagueCheck, EveryProblemIsSaidInOneRun) {
  ASSERT_EQ(rig.send(alpha, t0 + 300), 0);  // a copy the mailer never carries
  std::filesystem::remove_all(alpha.inbound);
  std::filesystem::create_directories(alpha.home + "/league/bad");
  write_file_text(alpha.home + "/league/bad/00010064.DLT", "refused\r\n");
  const BsoPaths to_hub = bso_paths(alpha.outbound, 21, hub.address);
  write_file_text(to_hub.bsy, "1\n");
  const std::time_t later = t0 + 5 * 86400;
  made_at(alpha.home + "/league/out/21-1-100-0/00010065.DLS", t0 + 300);
  made_at(to_hub.bsy, later - 3 * 3600);
  ::chmod((alpha.home + "/league.cfg").c_str(), 0666);
  const std::string report = check(alpha, later, 1);
  for (const char* said :
       {"problem: ", "league.cfg may be changed by users other than its owner", "the inbound ",
        " is no folder", "00010065.DLS has waited", "the mailer's busy flag",
        "the standings received last are of 2026-12-24T18:01:00Z", "1 refused file in ",
        "dicey-league check: 6 problems"}) {
    EXPECT_NE(report.find(said), std::string::npos) << said << "\n" << report;
  }

  const std::string at_hub = check(hub, later, 1);
  EXPECT_NE(at_hub.find("the last scores from 21:1/101@fsxnet (Alpha BBS) are of 2026-12-24T18:00:00Z"),
            std::string::npos)
      << at_hub;
}

// The longest hand switched on where the table keeps no history would never be sent.
TEST_F(LeagueCheck, SaysWhenTheLongestHandHasNoHistoryToComeFrom) {
  rig.switch_longest_on(alpha);
  EXPECT_NE(check(alpha, t0 + 600, 1).find("problem: longest_hand is on, yet the table keeps no history"),
            std::string::npos);
  rig.record_hand(alpha, true, "JOHN Doe", 3);
  EXPECT_NE(check(alpha, t0 + 600, 0).find("ok: the longest hand of DICEY.DB goes with the scores"),
            std::string::npos);
  write_file_text(alpha.home + "/dicey.ini", "[history]\nrecord = maybe\n");
  EXPECT_NE(check(alpha, t0 + 600, 1).find("problem: longest_hand is on, yet "), std::string::npos);
}

// The mailer runs as the owner of its inbound; what it cannot read or remove stays queued.
TEST_F(LeagueCheck, SaysWhenTheMailersUserCannotTakeWhatIsQueued) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs to give the inbound to another user";
  ASSERT_EQ(::chown(hub.inbound.c_str(), 65534, 65534), 0);
  const mode_t saved = ::umask(077);
  ASSERT_EQ(rig.send(hub, t0 + 300), 0);
  ::umask(saved);
  const std::string report = check(hub, t0 + 600, 1);
  EXPECT_NE(report.find("problem: the mailer's user "), std::string::npos) << report;
  EXPECT_NE(report.find("cannot read " + hub.home + "/league/out/21-1-101-0/00010064.DLT"), std::string::npos)
      << report;
}

}  // namespace
}  // namespace league
