// send and toss between a hub and its members in one scratch folder, the mailer's part
// played by the rig: the standings reach every member, and a file that deceives or
// is damaged is refused, moved aside, said, and changes nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>

#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <thread>

#include "support/fake_disk.h"
#include "tools/league/bso_path.h"
#include "tools/league/flag_wait.h"
#include "tools/league/inbound_file.h"
#include "tools/league/league_file.h"
#include "tools/league/league_rig.h"
#include "tools/league/league_text.h"
#include "tools/league/refused_files.h"
#include "tools/league/run_lock.h"

namespace league {
namespace {

constexpr std::time_t t0 = 1798135200;  // 2026-12-24 18:00 UTC

// Every regular file under `folder` and its bytes, by the path below it.
std::map<std::string, std::string> tree(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    if (it->is_regular_file() && !it->is_symlink()) {
      files[std::filesystem::relative(it->path(), folder).string()] = read_file_text(it->path().string());
    }
  }
  return files;
}

// What a toss may change while refusing: the visit log and the folder of refused files.
std::map<std::string, std::string> held_state(const RigBbs& bbs) {
  std::map<std::string, std::string> files = tree(bbs.home);
  files.erase("DICEY.LOG");
  std::erase_if(files, [](const auto& file) { return file.first.starts_with("league/bad/"); });
  for (const auto& [path, bytes] : tree(bbs.outbound)) files["outbound/" + path] = bytes;
  return files;
}

std::string log_of(const RigBbs& bbs) {
  return read_file_text(bbs.home + "/DICEY.LOG");
}

LeagueFile scores_from(const FtnAddress& from, std::time_t made, std::vector<PlayerLine> players) {
  LeagueFile file;
  file.kind = FileKind::scores;
  file.league = "DICEY High Rollers League";
  file.from = from;
  file.bbs = "Alpha BBS";
  file.made = made_text(made);
  file.players = std::move(players);
  return file;
}

LeagueFile standings_from(const FtnAddress& from, std::time_t made) {
  LeagueFile file;
  file.kind = FileKind::standings;
  file.league = "DICEY High Rollers League";
  file.from = from;
  file.made = made_text(made);
  const FtnAddress alpha{21, 1, 101, 0, "fsxnet"};
  file.bbses = {{alpha, 1e9, "Alpha BBS"}};
  file.players = {{1e9f, "12-24-2026", "MALLORY Fake", alpha}};
  return file;
}

std::string damaged(std::string bytes) {
  bytes[bytes.find("LEAGUE ") + 7] ^= 0x20;
  return bytes;
}

// Both members of `rig` send, the hub tosses and sends back, both members toss.
void play_a_day_in(const LeagueRig& rig, std::time_t now) {
  const RigBbs &hub = rig.hub(), &alpha = rig.member(0), &bravo = rig.member(1);
  ASSERT_EQ(rig.send(alpha, now), 0);
  ASSERT_EQ(rig.send(bravo, now), 0);
  ASSERT_EQ(rig.deliver(alpha, hub), std::vector<std::string>{"00010065.DLS"});
  ASSERT_EQ(rig.deliver(bravo, hub), std::vector<std::string>{"00010066.DLS"});
  ASSERT_EQ(rig.toss(hub, now + 60), 0);
  for (const RigBbs* member : {&alpha, &bravo}) {
    ASSERT_EQ(rig.deliver(hub, *member), std::vector<std::string>{"00010064.DLT"});
    ASSERT_EQ(rig.toss(*member, now + 120), 0);
  }
}

void write_two_members_players(const LeagueRig& rig) {
  rig.write_players(rig.member(0), {{"JOHN Doe", 5000}, {"ANN Lee", 120}});
  rig.write_players(rig.member(1), {{"BOB Ray", 9000}, {"EVE Ng", 3000}});
}

class LeagueFlow : public ::testing::Test {
 protected:
  LeagueRig rig{std::vector<std::string>{"Alpha BBS", "Bravo BBS"}};
  const RigBbs& hub = rig.hub();
  const RigBbs& alpha = rig.member(0);
  const RigBbs& bravo = rig.member(1);

  void play_a_day(std::time_t now) { play_a_day_in(rig, now); }

  void SetUp() override { write_two_members_players(rig); }
};

TEST_F(LeagueFlow, EveryMemberShowsEveryBbsRichestFirst) {
  play_a_day(t0);
  for (const RigBbs* member : {&alpha, &bravo}) {
    const std::string screen = read_file_text(member->home + "/league.scr");
    const std::size_t bob = screen.find("BOB Ray"), john = screen.find("JOHN Doe"),
                      eve = screen.find("EVE Ng"), ann = screen.find("ANN Lee");
    ASSERT_NE(ann, std::string::npos) << screen;
    EXPECT_TRUE(bob < john && john < eve && eve < ann) << screen;
    EXPECT_NE(screen.find("Alpha BBS"), std::string::npos);
    EXPECT_NE(screen.find("Bravo BBS"), std::string::npos);
    const std::string json = read_file_text(member->home + "/league.json");
    EXPECT_LT(json.find("\"name\": \"BOB Ray\""), json.find("\"name\": \"ANN Lee\"")) << json;
    EXPECT_EQ(read_file_text(member->home + "/league.scr"), read_file_text(hub.home + "/league.scr"));
  }
  // The "^" files left the outbound once carried; nothing waits, and the hub still
  // holds what it sent.
  EXPECT_TRUE(names_in(alpha.home + "/league/out/21-1-100-0").empty());
  EXPECT_TRUE(names_in(hub.home + "/league/out/21-1-101-0").empty());
  EXPECT_EQ(read_file_text(hub.home + "/league/STANDING.DLT"),
            read_file_text(alpha.home + "/league/STANDING.DLT"));
  EXPECT_FALSE(std::filesystem::exists(alpha.home + "/DICEY.LOG"));
}

// Each member sends the longest hand of its table; the hub names the longest with its
// BBS, and every bulletin shows it, no control of a name with it. A table that records
// no history sends none.
TEST_F(LeagueFlow, TheLeaguesLongestHandReachesEveryBulletin) {
  for (const RigBbs* bbs : {&hub, &alpha, &bravo}) rig.switch_longest_on(*bbs);
  rig.record_hand(alpha, true, "JOHN Doe", 7);
  rig.record_hand(bravo, true, "BOB\x1b[2J Ray", 12);
  play_a_day(t0);
  const std::string expected = " \r\nTHE LEAGUE'S LONGEST HAND\r\n" + std::string(40, '-') +
                               "\r\n     BOB[2J Ray               12 rolls        Bravo BBS\r\n";
  for (const RigBbs* bbs : {&hub, &alpha, &bravo}) {
    const std::string screen = read_file_text(bbs->home + "/league.scr");
    EXPECT_TRUE(screen.ends_with(expected)) << bbs->name << ":\n" << screen;
    EXPECT_EQ(screen.find('\x1b'), std::string::npos);
    EXPECT_EQ(read_file_text(bbs->home + "/league.json").find("2J"), std::string::npos);
    EXPECT_NE(read_file_text(bbs->home + "/league/STANDING.DLT")
                  .find("\r\nLONGEST 12 21:1/102@fsxnet BOB[2J Ray\r\n"),
              std::string::npos);
  }
  EXPECT_NE(read_file_text(hub.home + "/league/members/21-1-101-0.DLS").find("\r\nLONGEST 7 JOHN Doe\r\n"),
            std::string::npos);
  // The hub's table keeps a longer hand, but not the history on: it is not sent.
  rig.record_hand(hub, false, "SAM Hub", 40);
  rig.write_players(hub, {{"SAM Hub", 100}});
  ASSERT_EQ(rig.send(hub, t0 + 300), 0);
  EXPECT_EQ(read_file_text(hub.home + "/league/members/21-1-100-0.DLS").find("LONGEST"), std::string::npos);
  EXPECT_TRUE(read_file_text(hub.home + "/league.scr").ends_with(expected));
  EXPECT_FALSE(std::filesystem::exists(hub.home + "/DICEY.LOG"));
}

// A member without the switch takes standings that carry the league's longest hand, and
// shows its bulletins as it always has.
TEST_F(LeagueFlow, AMemberWithoutTheSwitchShowsNoLongestHand) {
  rig.switch_longest_on(hub);
  rig.switch_longest_on(alpha);
  rig.record_hand(alpha, true, "JOHN Doe", 7);
  play_a_day(t0);
  EXPECT_NE(read_file_text(bravo.home + "/league/STANDING.DLT").find("\r\nLONGEST 7 "), std::string::npos);
  EXPECT_NE(read_file_text(alpha.home + "/league.scr").find("THE LEAGUE'S LONGEST HAND"), std::string::npos);
  const std::string screen = read_file_text(bravo.home + "/league.scr");
  EXPECT_EQ(screen.find("LONGEST"), std::string::npos) << screen;
  EXPECT_TRUE(screen.ends_with("  2- Alpha BBS                $ 5120\r\n")) << screen;
  EXPECT_EQ(read_file_text(bravo.home + "/league.json"), read_file_text(alpha.home + "/league.json"));
}

// With the switch off nothing of the history goes into the league: every file the
// league writes is as a league without DICEY.DB makes it, at the hub and the members.
TEST_F(LeagueFlow, WithoutTheSwitchTheLongestHandStaysHome) {
  const LeagueRig plain{std::vector<std::string>{"Alpha BBS", "Bravo BBS"}};
  write_two_members_players(plain);
  play_a_day_in(plain, t0);
  for (const RigBbs* bbs : {&hub, &alpha, &bravo}) rig.record_hand(*bbs, true, "JOHN Doe", 9);
  // A member switched on whose hub is not: the hub's standings and bulletins stay as they were.
  rig.switch_longest_on(alpha);
  play_a_day(t0);
  const auto league_files = [](const RigBbs& bbs) {
    std::map<std::string, std::string> files = tree(bbs.home);
    files.erase("DICEY.DB");
    files.erase("dicey.ini");
    files.erase("league.cfg");
    return files;
  };
  for (int i = 0; i < 3; ++i) {
    const RigBbs& with = i == 0 ? rig.hub() : rig.member(i - 1);
    const RigBbs& without = i == 0 ? plain.hub() : plain.member(i - 1);
    std::map<std::string, std::string> expected = league_files(without);
    std::map<std::string, std::string> got = league_files(with);
    if (i == 0) {
      // Only the file alpha sent holds its hand.
      ASSERT_NE(got["league/members/21-1-101-0.DLS"].find("\r\nLONGEST 9 JOHN Doe\r\n"), std::string::npos);
      got.erase("league/members/21-1-101-0.DLS");
      expected.erase("league/members/21-1-101-0.DLS");
    }
    if (i == 1) {
      got.erase("league/out/21-1-100-0/00010065.DLS");
      expected.erase("league/out/21-1-100-0/00010065.DLS");
    }
    EXPECT_EQ(got, expected) << with.name;
  }
}

TEST_F(LeagueFlow, ANewerDayReplacesEachMembersLastScores) {
  play_a_day(t0);
  rig.write_players(alpha, {{"JOHN Doe", 20000}});
  play_a_day(t0 + 86400);
  const std::string screen = read_file_text(bravo.home + "/league.scr");
  EXPECT_NE(screen.find("$ 20000"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("ANN Lee"), std::string::npos) << screen;
  EXPECT_LT(screen.find("JOHN Doe"), screen.find("BOB Ray"));
}

TEST_F(LeagueFlow, TwoDaysWaitingInTheInboundAreBothTakenTheNewerLast) {
  ASSERT_EQ(rig.send(alpha, t0), 0);
  ASSERT_EQ(rig.deliver(alpha, hub), std::vector<std::string>{"00010065.DLS"});
  rig.write_players(alpha, {{"JOHN Doe", 20000}});
  ASSERT_EQ(rig.send(alpha, t0 + 86400), 0);
  // The mailer finds the name taken and files the newcomer under a copy number.
  std::filesystem::rename(hub.inbound + "/00010065.DLS", hub.inbound + "/keep");
  ASSERT_EQ(rig.deliver(alpha, hub), std::vector<std::string>{"00010065.DLS"});
  std::filesystem::rename(hub.inbound + "/00010065.DLS", hub.inbound + "/00010065.DLS.1");
  std::filesystem::rename(hub.inbound + "/keep", hub.inbound + "/00010065.DLS");
  EXPECT_EQ(rig.toss(hub, t0 + 86460), 0);
  EXPECT_TRUE(names_in(hub.inbound).empty());
  const std::string screen = read_file_text(hub.home + "/league.scr");
  EXPECT_NE(screen.find("$ 20000"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("ANN Lee"), std::string::npos) << screen;
}

TEST_F(LeagueFlow, TheMailerBusyWithTheHubLeavesTheFileForTheNextRun) {
  const BsoPaths paths = bso_paths(alpha.outbound, 21, hub.address);
  std::filesystem::create_directories(paths.folder);
  write_file_text(paths.bsy, "1\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(rig.send(alpha, t0), 1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("busy"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(paths.flo));
  EXPECT_EQ(read_file_text(paths.bsy), "1\n");  // the mailer's flag, not ours to remove
  std::filesystem::remove(paths.bsy);
  EXPECT_EQ(rig.send(alpha, t0 + 60), 0);
  EXPECT_EQ(rig.deliver(alpha, hub), std::vector<std::string>{"00010065.DLS"});
}

// The mailer's session ends while the run waits: the file goes out in this run. The
// flag may go before the run looks or while it waits; either way it is queued, and a
// wait that never woke would end in the refusal instead.
TEST_F(LeagueFlow, AFlagThatGoesWhileTheRunWaitsLetsTheFileThrough) {
  const BsoPaths paths = bso_paths(alpha.outbound, 21, hub.address);
  std::filesystem::create_directories(paths.folder);
  write_file_text(paths.bsy, "1\n");
  rig.busy_wait = std::chrono::minutes(2);
  std::thread mailer([&] { std::filesystem::remove(paths.bsy); });
  const int sent = rig.send(alpha, t0);
  mailer.join();
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(rig.deliver(alpha, hub), std::vector<std::string>{"00010065.DLS"});
}

TEST(FlagWait, EndsWhenTheFlagGoesOrAtItsLimit) {
  const fakes::TempDir dir;
  dir.write("00010064.bsy", "1\n");
  EXPECT_FALSE(wait_until_gone(dir.file("00010064.bsy"), std::chrono::milliseconds(0)));
  EXPECT_TRUE(dir.exists("00010064.bsy"));
  std::thread mailer([&] { std::filesystem::remove(dir.file("00010064.bsy")); });
  EXPECT_TRUE(wait_until_gone(dir.file("00010064.bsy"), std::chrono::minutes(2)));
  mailer.join();
  EXPECT_TRUE(wait_until_gone(dir.file("00010064.bsy"), std::chrono::milliseconds(0)));
}

// A file is read whole only when it stood still from its opening to the end of the
// read: one that a writer grows meanwhile is left for the next run, not refused as cut.
TEST(InboundFile, ReadsAFileWholeOnlyWhenNoWriterIsAtIt) {
  const fakes::TempDir dir;
  dir.write("00010065.DLS", "DICEY-LEAGUE SCORES 1\r\n");
  std::string bytes;
  EXPECT_EQ(InboundFile(dir.file("00010065.DLS")).read_whole(max_file_bytes, bytes),
            InboundFile::Whole::read);
  EXPECT_EQ(bytes, "DICEY-LEAGUE SCORES 1\r\n");
  const InboundFile growing(dir.file("00010065.DLS"));
  std::ofstream(dir.file("00010065.DLS"), std::ios::app) << "LEAGUE DICEY";
  EXPECT_EQ(growing.read_whole(max_file_bytes, bytes), InboundFile::Whole::growing);
  EXPECT_EQ(InboundFile(dir.file("00010065.DLS")).read_whole(10, bytes), InboundFile::Whole::too_large);
}

TEST_F(LeagueFlow, TheUmaskDecidesWhoMayRemoveWhatWaits) {
  const mode_t saved = ::umask(002);
  const int sent = rig.send(alpha, t0);
  ::umask(saved);
  ASSERT_EQ(sent, 0);
  for (const std::string& path :
       {alpha.home + "/league/out/21-1-100-0", alpha.home + "/league/out/21-1-100-0/00010065.DLS"}) {
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::group_write,
              std::filesystem::perms::group_write)
        << path;
  }
}

TEST_F(LeagueFlow, OneRunAtATimeInAHome) {
  const auto opened = open_league_home(hub.home, platform::real_disk());
  const LeagueHome& home = std::get<LeagueHome>(opened);
  std::optional<RunLock> first(std::in_place, home, platform::LockWait{});
  EXPECT_THROW(RunLock(home, platform::LockWait{std::chrono::milliseconds(0)}), std::exception);
  first.reset();
  EXPECT_NO_THROW(RunLock(home, platform::LockWait{std::chrono::milliseconds(0)}));
}

struct Hostile {
  const char* why;
  std::string name;
  std::string bytes;
};

// Each file lands alone in `at`'s secure inbound after a day was played: the toss fails,
// the file goes to league/bad, stderr and the visit log name it, nothing else changes.
void expect_refused(LeagueRig& rig, const RigBbs& at, const Hostile& file) {
  SCOPED_TRACE(file.why);
  const auto before = held_state(at);
  const std::string log_before = log_of(at);
  write_file_text(at.inbound + "/" + file.name, file.bytes);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(rig.toss(at, t0 + 600), 1);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("refused " + file.name), std::string::npos) << said;
  EXPECT_FALSE(std::filesystem::exists(at.inbound + "/" + file.name));
  EXPECT_EQ(held_state(at), before);
  const std::string logged = log_of(at).substr(log_before.size());
  EXPECT_TRUE(std::regex_match(logged, std::regex(R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d dicey-league: refused )" +
                                                  file.name + R"( [^\r\n]*\r\n)")))
      << logged;
  bool aside = false;
  for (const std::string& name : names_in(at.home + "/league/bad")) {
    aside = aside ||
            (name.starts_with(file.name) && read_file_text(at.home + "/league/bad/" + name) == file.bytes);
  }
  EXPECT_TRUE(aside);
}

TEST_F(LeagueFlow, TheHubRefusesDeceitAndDamage) {
  play_a_day(t0);
  const FtnAddress alpha_address = alpha.address;
  const std::vector<PlayerLine> rich = {{1e9f, "12-24-2026", "MALLORY Fake", {}}};
  LeagueFile other_league = scores_from(alpha_address, t0 + 300, rich);
  other_league.league = "Another League";
  const Hostile files[] = {
      {"a bad checksum", "00010065.DLS",
       damaged(write_league_file(scores_from(alpha_address, t0 + 300, rich)))},
      {"no member", "00010077.DLS",
       write_league_file(scores_from({21, 1, 119, 0, "fsxnet"}, t0 + 300, rich))},
      {"no member in another zone", "00010065.DLS",
       write_league_file(scores_from({2, 1, 101, 0, "fsxnet"}, t0 + 300, rich))},
      {"the hub's own address", "00010064.DLS", write_league_file(scores_from(hub.address, t0 + 300, rich))},
      {"older than held", "00010065.DLS", write_league_file(scores_from(alpha_address, t0 - 60, rich))},
      {"another league's", "00010065.DLS", write_league_file(other_league)},
      {"standings sent to the hub", "00010065.DLS",
       write_league_file(standings_from(alpha_address, t0 + 300))},
      {"no league file", "00010065.DLS", "PK\x03\x04 an archive"},
      {"made days ahead", "00010065.DLS",
       write_league_file(scores_from(alpha_address, t0 + 3 * 86400, rich))},
      {"standings under their own name", "00010064.DLT",
       write_league_file(standings_from(hub.address, t0 + 300))},
      {"a lower-case name", "alpha.dls",
       damaged(write_league_file(scores_from(alpha_address, t0 + 300, rich)))},
  };
  for (const Hostile& file : files) expect_refused(rig, hub, file);
  EXPECT_TRUE(rig.deliver(hub, alpha).empty());  // no standings were queued
}

// Names from another BBS follow the rule the bridge keeps for a host's names: the UTF-8
// form of a C1 control never reaches a bulletin, and a name the mailer was given never
// reaches the log raw.
TEST_F(LeagueFlow, NoControlFromAnotherBbsReachesABulletinOrTheLog) {
  play_a_day(t0);
  const std::string csi = "\xC2\x9B";
  write_file_text(hub.inbound + "/00010065.DLS",
                  write_league_file(scores_from(alpha.address, t0 + 300,
                                                {{7000, "12-24-2026", "EVIL" + csi + "2J Guy", {}}})));
  ASSERT_EQ(rig.toss(hub, t0 + 600), 0);
  for (const RigBbs* bbs : {&alpha, &bravo}) {
    ASSERT_EQ(rig.deliver(hub, *bbs), std::vector<std::string>{"00010064.DLT"});
    ASSERT_EQ(rig.toss(*bbs, t0 + 700), 0);
  }
  for (const RigBbs* bbs : {&hub, &alpha, &bravo}) {
    for (const char* bulletin : {"league.scr", "league.json"}) {
      const std::string shown = read_file_text(bbs->home + "/" + bulletin);
      EXPECT_NE(shown.find("EVIL2J Guy"), std::string::npos) << bbs->name << " " << bulletin << ": " << shown;
      EXPECT_EQ(shown.find(csi), std::string::npos) << bbs->name << " " << bulletin;
    }
  }

  const std::string odd_name =
      "\x9B"
      "2J\x1B.DLS";
  write_file_text(hub.inbound + "/" + odd_name, "PK\x03\x04 an archive");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(rig.toss(hub, t0 + 900), 1);
  const std::string said = ::testing::internal::GetCapturedStderr();
  for (const std::string& text : {said, log_of(hub)}) {
    EXPECT_NE(text.find("refused \\x9B2J\\x1B.DLS from the inbound"), std::string::npos) << text;
    EXPECT_EQ(text.find_first_of("\x9B\x1B"), std::string::npos) << text;
  }
}

TEST_F(LeagueFlow, AMemberTakesStandingsOnlyFromTheHub) {
  play_a_day(t0);
  LeagueFile other_league = standings_from(hub.address, t0 + 300);
  other_league.league = "Another League";
  const Hostile files[] = {
      {"from a member", "00010064.DLT", write_league_file(standings_from(bravo.address, t0 + 300))},
      {"from the hub's address in another domain", "00010064.DLT",
       write_league_file(standings_from({21, 1, 100, 0, "othernet"}, t0 + 300))},
      {"a bad checksum", "00010064.DLT", damaged(write_league_file(standings_from(hub.address, t0 + 300)))},
      {"older than held", "00010064.DLT", write_league_file(standings_from(hub.address, t0 - 60))},
      {"another league's", "00010064.DLT", write_league_file(other_league)},
      {"made days ahead", "00010064.DLT", write_league_file(standings_from(hub.address, t0 + 3 * 86400))},
      {"scores under their own name", "00010066.DLS",
       write_league_file(scores_from(bravo.address, t0 + 300, {{1, "12-24-2026", "X", {}}}))},
      {"scores sent to a member", "00010064.DLT",
       write_league_file(scores_from(hub.address, t0 + 300, {{1, "12-24-2026", "X", {}}}))},
  };
  for (const Hostile& file : files) expect_refused(rig, alpha, file);
}

// Where a member shares a key with the hub, a file names its sender only when it bears
// that key's signature: a member cannot pass for another, nor anyone for the hub.
class SignedLeague : public LeagueFlow {
 protected:
  void SetUp() override {
    LeagueFlow::SetUp();
    rig.share_keys({"alpha-s3cret", "bravo-s3cret"});
  }
};

TEST_F(SignedLeague, SignedFilesGoThroughAndEachMemberGetsItsOwnCopy) {
  play_a_day(t0);
  const std::string screen = read_file_text(alpha.home + "/league.scr");
  EXPECT_NE(screen.find("BOB Ray"), std::string::npos) << screen;
  EXPECT_EQ(read_file_text(bravo.home + "/league.scr"), screen);
  const std::string to_alpha = read_file_text(alpha.home + "/league/STANDING.DLT");
  const std::string to_bravo = read_file_text(bravo.home + "/league/STANDING.DLT");
  const std::string held = read_file_text(hub.home + "/league/STANDING.DLT");
  EXPECT_NE(to_alpha.find("\r\nHMAC-SHA256 "), std::string::npos);
  EXPECT_NE(to_alpha, to_bravo);
  EXPECT_EQ(to_alpha.substr(0, to_alpha.find("HMAC-SHA256 ")), held.substr(0, held.find("CRC32 ")));
  for (const RigBbs* bbs : {&hub, &alpha, &bravo}) {
    EXPECT_FALSE(std::filesystem::exists(bbs->home + "/DICEY.LOG")) << bbs->name;
    for (const auto& [path, bytes] : tree(bbs->home)) {
      if (path != "league.cfg") {
        EXPECT_EQ(bytes.find("s3cret"), std::string::npos) << path;
      }
    }
  }
}

TEST_F(SignedLeague, TheHubRefusesAMemberPassingForAnother) {
  play_a_day(t0);
  const std::vector<PlayerLine> rich = {{1e9f, "12-24-2026", "MALLORY Fake", {}}};
  const LeagueFile as_alpha = scores_from(alpha.address, t0 + 300, rich);
  std::string altered =
      write_league_file(scores_from(alpha.address, t0 + 300, {{1, "12-24-2026", "X", {}}}), "alpha-s3cret");
  altered.replace(altered.find("PLAYER 1 "), 9, "PLAYER 1000000000 ");
  altered.resize(altered.rfind("CRC32 "));
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08X", static_cast<unsigned>(crc32(altered)));
  altered += std::string("CRC32 ") + crc + "\r\n";
  const Hostile files[] = {
      {"signed with bravo's key", "00010065.DLS", write_league_file(as_alpha, "bravo-s3cret")},
      {"unsigned", "00010065.DLS", write_league_file(as_alpha)},
      {"altered after signing", "00010065.DLS", altered},
  };
  for (const Hostile& file : files) expect_refused(rig, hub, file);
  EXPECT_TRUE(rig.deliver(hub, alpha).empty());
  // The true file still goes through.
  write_file_text(hub.inbound + "/00010065.DLS", write_league_file(as_alpha, "alpha-s3cret"));
  EXPECT_EQ(rig.toss(hub, t0 + 900), 0);
  EXPECT_NE(read_file_text(hub.home + "/league.scr").find("MALLORY Fake"), std::string::npos);
}

TEST_F(SignedLeague, AMemberRefusesStandingsNotSignedWithItsKey) {
  play_a_day(t0);
  const LeagueFile forged = standings_from(hub.address, t0 + 300);
  const Hostile files[] = {
      {"signed with bravo's key", "00010064.DLT", write_league_file(forged, "bravo-s3cret")},
      {"unsigned", "00010064.DLT", write_league_file(forged)},
  };
  for (const Hostile& file : files) expect_refused(rig, alpha, file);
  write_file_text(alpha.inbound + "/00010064.DLT", write_league_file(forged, "alpha-s3cret"));
  EXPECT_EQ(rig.toss(alpha, t0 + 900), 0);
  EXPECT_NE(read_file_text(alpha.home + "/league.scr").find("MALLORY Fake"), std::string::npos);
}

// A member without a key goes on as before beside one with a key: its files unsigned,
// its copy of the standings the hub's own bytes.
TEST_F(LeagueFlow, OnlyTheMembersWithAKeySign) {
  rig.share_keys({"alpha-s3cret", ""});
  play_a_day(t0);
  const std::string held = read_file_text(hub.home + "/league/STANDING.DLT");
  EXPECT_EQ(read_file_text(bravo.home + "/league/STANDING.DLT"), held);
  EXPECT_EQ(held.find("HMAC-SHA256"), std::string::npos);
  EXPECT_NE(read_file_text(alpha.home + "/league/STANDING.DLT").find("HMAC-SHA256"), std::string::npos);
  EXPECT_EQ(read_file_text(hub.home + "/league/members/21-1-102-0.DLS").find("HMAC-SHA256"),
            std::string::npos);
  EXPECT_NE(read_file_text(hub.home + "/league/members/21-1-101-0.DLS").find("HMAC-SHA256"),
            std::string::npos);
}

TEST_F(LeagueFlow, OnlyTheSecureInboundIsRead) {
  play_a_day(t0);
  const std::string insecure = std::filesystem::path(alpha.inbound).parent_path().string() + "/insecure";
  std::filesystem::create_directories(insecure);
  const std::string forged = write_league_file(standings_from(hub.address, t0 + 300));
  write_file_text(insecure + "/00010064.DLT", forged);
  const auto before = held_state(alpha);
  EXPECT_EQ(rig.toss(alpha, t0 + 600), 0);
  EXPECT_EQ(held_state(alpha), before);
  EXPECT_EQ(read_file_text(insecure + "/00010064.DLT"), forged);
}

TEST_F(LeagueFlow, NothingAFileSaysWritesOutsideTheHomeAndOutbound) {
  play_a_day(t0);
  // Everything the rig holds but the hub's home, inbound and outbound must stay as it is.
  const auto outside = [&] {
    std::map<std::string, std::string> files = tree(rig.root());
    std::erase_if(files, [](const auto& file) { return file.first.starts_with("bbs0/"); });
    return files;
  };
  const auto before = outside();
  const std::string target = rig.root() + "/target";
  write_file_text(target, "keep\n");
  std::filesystem::create_symlink(target, hub.inbound + "/00010066.DLS");

  LeagueFile paths =
      scores_from(alpha.address, t0 + 300,
                  {{7000, "12-24-2026", "../../../target", {}}, {6000, "12-24-2026", "/tmp/x", {}}});
  paths.bbs = "../../bbs1/home/league.scr";
  write_file_text(hub.inbound + "/00010065.DLS", write_league_file(paths));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(rig.toss(hub, t0 + 600), 1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("refused 00010066.DLS"), std::string::npos);
  // The link itself is moved aside; what it points at is never read or written.
  EXPECT_TRUE(std::filesystem::is_symlink(hub.home + "/league/bad/00010066.DLS"));
  EXPECT_EQ(read_file_text(target), "keep\n");
  std::filesystem::remove(target);
  EXPECT_EQ(outside(), before);
  // The names are only text in the standings, which go where they always go.
  EXPECT_NE(read_file_text(hub.home + "/league.scr").find("../../../target"), std::string::npos);
  EXPECT_EQ(rig.deliver(hub, alpha), std::vector<std::string>{"00010064.DLT"});
  EXPECT_EQ(rig.toss(alpha, t0 + 700), 0);
  EXPECT_NE(read_file_text(alpha.home + "/league.scr").find("/tmp/x"), std::string::npos);
}

// Whatever is put under an arrival's name while the hub's run goes on (a mailer that
// overwrites, or anyone who writes the inbound), what is held, shown and queued (the
// copies in league/out/) is a file that was checked: never the forgery that came after
// the true file was read. Whether the true file is taken in a round is the race's.
TEST_F(SignedLeague, AFileSwappedInDuringTheRunIsNeverTaken) {
  play_a_day(t0);
  const std::vector<PlayerLine> forged_players = {{1e9f, "12-24-2026", "MALLORY Fake", {}}};
  const std::vector<PlayerLine> true_players = {{7000, "12-24-2026", "JOHN Doe", {}}};
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const std::time_t made = t0 + 300 + round * 60;
    const std::string checked =
        write_league_file(scores_from(alpha.address, made, true_players), "alpha-s3cret");
    const std::string forged = write_league_file(scores_from(alpha.address, made, forged_players));
    // Strangers' files the hub reads and refuses first, so that the run lasts.
    for (int i = 0; i < 30; ++i) {
      write_file_text(hub.inbound + "/0001" + std::to_string(7000 + i) + ".DLS",
                      write_league_file(scores_from({21, 1, 900, 0, "fsxnet"}, made - 100, forged_players)));
    }
    const std::string arrival = hub.inbound + "/00010065.DLS";
    write_file_text(arrival, checked);
    std::atomic<bool> done{false};
    std::thread writer([&] {
      for (bool swap = true; !done; swap = !swap) {
        write_file_text(hub.inbound + "/.swap", swap ? forged : checked);
        std::filesystem::rename(hub.inbound + "/.swap", arrival);
      }
    });
    ::testing::internal::CaptureStderr();
    rig.toss(hub, made + 60);
    done = true;
    writer.join();
    ::testing::internal::GetCapturedStderr();
    for (const auto& [path, bytes] : tree(hub.home)) {
      if (!path.starts_with("league/bad/") && path != "DICEY.LOG") {
        EXPECT_EQ(bytes.find("MALLORY"), std::string::npos) << path;
      }
    }
    std::filesystem::remove_all(hub.inbound);
    std::filesystem::create_directories(hub.inbound);
  }
}

// A name in the inbound that is a second link of the file held is taken like any file,
// and leaves the inbound.
TEST_F(LeagueFlow, ASecondLinkOfAHeldFileLeavesTheInbound) {
  play_a_day(t0);
  std::filesystem::create_hard_link(hub.home + "/league/members/21-1-101-0.DLS",
                                    hub.inbound + "/00010065.DLS");
  std::filesystem::create_hard_link(alpha.home + "/league/STANDING.DLT", alpha.inbound + "/00010064.DLT");
  EXPECT_EQ(rig.toss(hub, t0 + 600), 0);
  EXPECT_EQ(rig.toss(alpha, t0 + 600), 0);
  EXPECT_TRUE(names_in(hub.inbound).empty());
  EXPECT_TRUE(names_in(alpha.inbound).empty());
}

// A run cut short after the standings (killed, or the disk full between the two
// bulletins) leaves a bulletin behind them; the next run mends both, with nothing new.
TEST_F(LeagueFlow, EveryTossMakesBothBulletinsAgreeWithTheStandingsHeld) {
  play_a_day(t0);
  for (const RigBbs* bbs : {&hub, &alpha}) {
    const std::string screen = read_file_text(bbs->home + "/league.scr");
    const std::string json = read_file_text(bbs->home + "/league.json");
    std::filesystem::remove(bbs->home + "/league.scr");
    write_file_text(bbs->home + "/league.json", "[]\n");
    EXPECT_EQ(rig.toss(*bbs, t0 + 600), 0) << bbs->name;
    EXPECT_EQ(read_file_text(bbs->home + "/league.scr"), screen) << bbs->name;
    EXPECT_EQ(read_file_text(bbs->home + "/league.json"), json) << bbs->name;
  }
}

// The hub's disk full at one of the files a toss makes: the run says which and why,
// the files made before it hold the new day, the rest the old, and the next run on a
// sound disk brings them all, and the members, to the new day with nothing new come.
struct HubFault {
  std::string name;
  std::string file;    // below the hub's home
  int new_before = 0;  // how many of the standings, league.scr and league.json hold the new day
};

void PrintTo(const HubFault& f, std::ostream* os) {
  *os << f.name << ": " << f.file << " fails with " << std::strerror(ENOSPC);
}

class HubDiskFull : public LeagueFlow, public ::testing::WithParamInterface<HubFault> {};

TEST_P(HubDiskFull, SaysWhereAndTheNextRunMends) {
  const HubFault& f = GetParam();
  play_a_day(t0);
  rig.write_players(alpha, {{"NEWDAY Guy", 7000}});
  ASSERT_EQ(rig.send(alpha, t0 + 300), 0);
  rig.deliver(alpha, hub);
  const std::string home = std::filesystem::canonical(hub.home).string();
  fakes::FaultyDisk disk;
  disk.faults.fail(platform::DiskCall::commit, home + "/" + f.file, ENOSPC);
  rig.disk = &disk;
  std::string said;
  try {
    rig.toss(hub, t0 + 360);
  } catch (const std::exception& e) {
    said = e.what();
  }
  EXPECT_EQ(said, "replace " + home + "/" + f.file + ": " + std::strerror(ENOSPC));
  const std::string made[] = {"league/STANDING.DLT", "league.scr", "league.json"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(read_file_text(home + "/" + made[i]).find("NEWDAY Guy") != std::string::npos, i < f.new_before)
        << made[i];
  }
  EXPECT_TRUE(names_in(hub.inbound).empty());

  rig.disk = &platform::real_disk();
  EXPECT_EQ(rig.toss(hub, t0 + 420), 0);
  for (const std::string& file : made) {
    EXPECT_NE(read_file_text(home + "/" + file).find("NEWDAY Guy"), std::string::npos) << file;
  }
  // The members are sent the new day too.
  EXPECT_EQ(rig.deliver(hub, alpha), std::vector<std::string>{"00010064.DLT"});
  EXPECT_EQ(rig.toss(alpha, t0 + 480), 0);
  EXPECT_NE(read_file_text(alpha.home + "/league.scr").find("NEWDAY Guy"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(AtEachFile, HubDiskFull,
                         ::testing::Values(HubFault{"TheStandings", "league/STANDING.DLT", 0},
                                           HubFault{"TheScreenBulletin", "league.scr", 1},
                                           HubFault{"TheJsonBulletin", "league.json", 2}),
                         [](const ::testing::TestParamInfo<HubFault>& param) { return param.param.name; });

// The hub killed between taking a member's file and making the standings from it: the
// next run makes them, though nothing new came.
TEST_F(LeagueFlow, TheHubMakesTheStandingsAFileTakenWasNotYetIn) {
  play_a_day(t0);
  write_file_text(
      hub.home + "/league/members/21-1-101-0.DLS",
      write_league_file(scores_from(alpha.address, t0 + 300, {{7777, "12-24-2026", "NEW One", {}}})));
  EXPECT_EQ(rig.toss(hub, t0 + 600), 0);
  EXPECT_NE(read_file_text(hub.home + "/league/STANDING.DLT").find("NEW One"), std::string::npos);
  EXPECT_NE(read_file_text(hub.home + "/league.scr").find("NEW One"), std::string::npos);
}

// A score file of ~500 KiB: sound, its bulk control codes in the BBS's name that the
// reader drops.
std::string bulky_scores(const FtnAddress& from, std::time_t made) {
  LeagueFile file = scores_from(from, made, {{1e9f, "12-24-2026", "MALLORY Fake", {}}});
  file.bbs = "Big" + std::string(500 * 1024, '\x01') + "BBS";
  return write_league_file(file);
}

// A run over many big files of a stranger judges each by its header and holds one
// file at a time: in an address space far smaller than all of them, it refuses every
// one, takes the member's file among them, and keeps only so many aside.
TEST_F(LeagueFlow, ATossHoldsOneFileAtATimeAndKeepsSoManyAside) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves more address space than the bound";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizer reserves more address space than the bound";
#endif
#endif
  play_a_day(t0);
  constexpr int strangers = 100;  // 50 MB, twice the bound
  for (int i = 0; i < strangers; ++i) {
    write_file_text(hub.inbound + "/0001" + std::to_string(7000 + i) + ".DLS",
                    bulky_scores({21, 1, 900, 0, "fsxnet"}, t0 + 300));
  }
  // Two days of alpha's own waiting: only the newer is read whole and taken.
  write_file_text(
      hub.inbound + "/00010065.DLS",
      write_league_file(scores_from(alpha.address, t0 + 300, {{7000, "12-24-2026", "OLD Day", {}}})));
  write_file_text(
      hub.inbound + "/00010065.DLS.1",
      write_league_file(scores_from(alpha.address, t0 + 400, {{8000, "12-24-2026", "NEW Day", {}}})));
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    const rlim_t bound = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + 24 * 1024 * 1024;
    const rlimit limit{bound, bound};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    try {
      ::_exit(rig.toss(hub, t0 + 600) == 1 ? 0 : 4);
    } catch (...) {
      ::_exit(5);
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: no bound, 4: not one refusal, 5: the run failed";
  EXPECT_TRUE(names_in(hub.inbound).empty());
  const std::string screen = read_file_text(hub.home + "/league.scr");
  EXPECT_NE(screen.find("NEW Day"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("MALLORY"), std::string::npos) << screen;
  const std::vector<std::string> kept = names_in(hub.home + "/league/bad");
  EXPECT_EQ(kept.size(), max_refused_kept);
  for (const std::string& name : kept) {
    EXPECT_LE(std::filesystem::file_size(hub.home + "/league/bad/" + name), max_file_bytes) << name;
  }
}

}  // namespace
}  // namespace league
