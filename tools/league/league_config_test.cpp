// league.cfg: the settings read, and every fault named with its line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"
#include "tools/league/league_config.h"
#include "tools/league/league_file.h"
#include "tools/league/league_home.h"

namespace league {
namespace {

constexpr const char* hub_cfg =
    "[league]\n"
    "name     = DICEY High Rollers League\n"
    "address  = 21:1/100@fsxnet      ; the hub itself\n"
    "bbs      = Hub BBS\n"
    "hub      = 21:1/100@fsxnet\n"
    "outbound = /var/spool/ftn/out\n"
    "inbound  = /var/spool/ftn/in\r\n"
    "# the members\n"
    "[members]\n"
    "21:1/101@fsxnet = Alpha BBS\n"
    "21:1/102 = Bravo; the best BBS\n";

TEST(LeagueConfig, ReadsTheHubsFile) {
  const auto parsed = parse_league_config(hub_cfg);
  ASSERT_TRUE(std::holds_alternative<LeagueConfig>(parsed)) << std::get<ConfigFault>(parsed).what;
  const LeagueConfig& config = std::get<LeagueConfig>(parsed);
  EXPECT_EQ(config.name, "DICEY High Rollers League");
  EXPECT_EQ(config.address, (FtnAddress{21, 1, 100, 0, "fsxnet"}));
  EXPECT_TRUE(config.is_hub());
  EXPECT_EQ(config.inbound, "/var/spool/ftn/in");
  EXPECT_EQ(config.players, "PLAYERS.DAT");
  ASSERT_EQ(config.members.size(), 2u);
  EXPECT_EQ(config.members[1].address, (FtnAddress{21, 1, 102, 0, "fsxnet"}));  // the league's domain
  EXPECT_EQ(config.members[1].bbs, "Bravo; the best BBS");                      // no blank before the ";"
}

// The longest hand goes into the league only when the sysop says so.
TEST(LeagueConfig, TheLongestHandIsOffUnlessSwitchedOn) {
  EXPECT_FALSE(std::get<LeagueConfig>(parse_league_config(hub_cfg)).longest_hand);
  const auto with = [](const std::string& line) {
    std::string text = hub_cfg;
    return parse_league_config(text.insert(text.find("[members]"), line + "\n"));
  };
  EXPECT_TRUE(std::get<LeagueConfig>(with("longest_hand = On")).longest_hand);
  EXPECT_FALSE(std::get<LeagueConfig>(with("longest_hand = off")).longest_hand);
  const auto wrong = with("longest_hand = yes");
  ASSERT_TRUE(std::holds_alternative<ConfigFault>(wrong));
  EXPECT_EQ(std::get<ConfigFault>(wrong).line, 9);
  EXPECT_EQ(std::get<ConfigFault>(wrong).what, "longest_hand is on or off, not yes");
}

TEST(LeagueConfig, AnEditorsByteOrderMarkIsNoFault) {
  const auto parsed = parse_league_config(std::string("\xEF\xBB\xBF") + hub_cfg);
  ASSERT_TRUE(std::holds_alternative<LeagueConfig>(parsed)) << std::get<ConfigFault>(parsed).what;
  EXPECT_EQ(std::get<LeagueConfig>(parsed).name, "DICEY High Rollers League");
}

TEST(LeagueConfig, AMemberIgnoresAMembersList) {
  std::string text = hub_cfg;
  text.replace(text.find("21:1/100@fsxnet      ;"), 15, "21:1/101@fsxnet");
  const auto parsed = parse_league_config(text);
  ASSERT_TRUE(std::holds_alternative<LeagueConfig>(parsed));
  EXPECT_FALSE(std::get<LeagueConfig>(parsed).is_hub());
  EXPECT_TRUE(std::get<LeagueConfig>(parsed).members.empty());
}

TEST(LeagueConfig, NamesTheLineAndTheFault) {
  const auto edit = [](const std::string& from, const std::string& to) {
    std::string text = hub_cfg;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    std::string text;
    int line;
    std::string what;
  } cases[] = {
      {edit("inbound  = /var/spool/ftn/in\r\n", ""), 1, "[league] lacks inbound"},
      {edit("bbs      = Hub BBS", "bbs ="), 4, "bbs has no value"},
      {edit("hub      = 21:1/100@fsxnet", "hub = 21:1/100@other"), 5,
       "hub is in another domain than address"},
      {edit("hub      = 21:1/100@fsxnet", "hub = fsxnet"), 5, "hub is no FTN address"},
      {edit("bbs      = Hub BBS", "colour = red"), 4, "unknown key colour"},
      {edit("bbs      = Hub BBS", "name = again"), 4, "name is given again (first on line 2)"},
      {edit("[members]", "[member]"), 9, "unknown section [member]"},
      {edit("21:1/102 = Bravo; the best BBS", "21:1/102 ="), 11, "member 21:1/102 has no BBS name"},
      {edit("21:1/102 = Bravo", "21:1/101 = Bravo"), 11, "member 21:1/101@fsxnet is listed twice"},
      {edit("21:1/102 = Bravo", "21:1/100 = Bravo"), 11, "the hub is listed as a member"},
      {edit("21:1/102 = Bravo", "nowhere = Bravo"), 11, "member nowhere is no FTN address"},
      {edit("21:1/102 = Bravo", "just text"), 11, "a line without key = value"},
      {edit("Hub BBS", "Hub\x1b[2JBBS"), 4, "bbs holds a control code"},
      {"name = x\n[league]\n", 1, "key name stands before any section"},
      {"", 1, "there is no [league] section"},
      // Longer than a league file carries, so that every peer would refuse the files.
      {edit("DICEY High Rollers League", std::string(81, 'L')), 2,
       "name is longer than the 80 bytes a league file carries"},
      {edit("Hub BBS", std::string(81, 'H')), 4, "bbs is longer than the 80 bytes"},
      {edit("Bravo; the best BBS", std::string(81, 'B')), 11, "the name of member 21:1/102 is longer"},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_league_config(c.text);
    ASSERT_TRUE(std::holds_alternative<ConfigFault>(parsed)) << c.what;
    const ConfigFault& fault = std::get<ConfigFault>(parsed);
    EXPECT_EQ(fault.line, c.line) << c.what;
    EXPECT_EQ(fault.what.substr(0, c.what.size()), c.what);
  }
}

constexpr const char* hub_keys =
    "[keys]\n"
    "21:1/101@fsxnet = alpha-s3cret\n"
    "21:1/102 = bravo s3cret ; said once\n";

TEST(LeagueConfig, TheHubHoldsEachMembersKeyAndAMemberItsOwn) {
  const auto hub = parse_league_config(std::string(hub_cfg) + hub_keys);
  ASSERT_TRUE(std::holds_alternative<LeagueConfig>(hub)) << std::get<ConfigFault>(hub).what;
  const LeagueConfig& config = std::get<LeagueConfig>(hub);
  EXPECT_EQ(config.members[0].key, "alpha-s3cret");
  EXPECT_EQ(config.members[1].key, "bravo s3cret");
  EXPECT_TRUE(config.holds_a_key());
  EXPECT_FALSE(std::get<LeagueConfig>(parse_league_config(hub_cfg)).holds_a_key());

  std::string text = hub_cfg;
  text.replace(text.find("21:1/100@fsxnet      ;"), 15, "21:1/101@fsxnet");
  text.replace(text.find("bbs      = Hub BBS"), 18, "bbs = Alpha BBS\nkey = alpha-s3cret");
  const auto member = parse_league_config(text);
  ASSERT_TRUE(std::holds_alternative<LeagueConfig>(member)) << std::get<ConfigFault>(member).what;
  EXPECT_EQ(std::get<LeagueConfig>(member).key, "alpha-s3cret");
  // The hub's list of keys signs nothing on a member, so it is not taken there.
  const auto with_keys = parse_league_config(text + hub_keys);
  ASSERT_TRUE(std::holds_alternative<ConfigFault>(with_keys));
  EXPECT_EQ(std::get<ConfigFault>(with_keys).line, 14);
  EXPECT_EQ(std::get<ConfigFault>(with_keys).what,
            "[keys] is the hub's; a member's own key is key in [league]");
}

// A fault is said and logged, so none shows the secret it stands beside.
TEST(LeagueConfig, AKeyFaultNamesTheLineButNeverTheKey) {
  const std::string keys = std::string(hub_cfg) + hub_keys;
  const auto edit = [&](const std::string& from, const std::string& to) {
    std::string text = keys;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    std::string text;
    int line;
    std::string what;
  } cases[] = {
      {edit("bbs      = Hub BBS", "bbs = Hub BBS\nkey = hub-s3cret"), 5, "key is a member's"},
      {edit("21:1/102 = bravo", "21:1/119 = bravo"), 14, "keys: 21:1/119@fsxnet is no member"},
      {edit("21:1/102 = bravo", "21:1/101 = bravo"), 14, "keys: 21:1/101@fsxnet is given twice"},
      {edit("21:1/102 = bravo", "21:1/102@othernet = bravo"), 14,
       "keys: 21:1/102@othernet is in another domain"},
      {edit("21:1/102 = bravo s3cret ; said once", "21:1/102 ="), 14, "the key of 21:1/102 is empty"},
      {edit("alpha-s3cret", "alpha\x01s3cret"), 13, "the key of 21:1/101@fsxnet holds a control code"},
      {edit("21:1/101@fsxnet = alpha-s3cret", "alpha-s3cret = 21:1/101@fsxnet"), 13,
       "keys: what stands before the = is no FTN address"},
      {edit("21:1/101@fsxnet = alpha-s3cret", "alpha-s3cret ="), 13, "keys: what stands before the ="},
      {edit("bbs      = Hub BBS", "bbs = Hub BBS\nhub-s3cret = key"), 5, "a line stands the wrong way round"},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_league_config(c.text);
    ASSERT_TRUE(std::holds_alternative<ConfigFault>(parsed)) << c.what;
    const ConfigFault& fault = std::get<ConfigFault>(parsed);
    EXPECT_EQ(fault.line, c.line) << c.what;
    EXPECT_EQ(fault.what.substr(0, c.what.size()), c.what);
    EXPECT_EQ(fault.what.find("s3cret"), std::string::npos) << fault.what;
  }
}

// What league.cfg takes, a league file carries: the longest names go through both.
TEST(LeagueConfig, TheLongestNamesTakenAreTheLongestAFileCarries) {
  std::string text = hub_cfg;
  text.replace(text.find("DICEY High Rollers League"), 25, std::string(80, 'L'));
  text.replace(text.find("Alpha BBS"), 9, std::string(80, 'A'));
  const auto parsed = parse_league_config(text);
  ASSERT_TRUE(std::holds_alternative<LeagueConfig>(parsed)) << std::get<ConfigFault>(parsed).what;
  const LeagueConfig& config = std::get<LeagueConfig>(parsed);
  LeagueFile standings;
  standings.kind = FileKind::standings;
  standings.league = config.name;
  standings.from = config.address;
  standings.made = made_text(1798135200);
  standings.bbses = {{config.members[0].address, 1, config.members[0].bbs}};
  const auto read = read_league_file(write_league_file(standings));
  ASSERT_TRUE(std::holds_alternative<LeagueFile>(read)) << std::get<FileFault>(read).what;
  EXPECT_EQ(std::get<LeagueFile>(read).bbses[0].name, std::string(80, 'A'));
}

TEST(LeagueConfig, AHubNeedsMembers) {
  std::string text = hub_cfg;
  text.resize(text.find("# the members"));
  const auto parsed = parse_league_config(text);
  ASSERT_TRUE(std::holds_alternative<ConfigFault>(parsed));
  EXPECT_EQ(std::get<ConfigFault>(parsed).what, "the hub lists no [members]");
}

TEST(LeagueHome, TakesRelativePathsFromTheHomeAndAbsoluteOnesAsThey) {
  const fakes::TempDir home;
  std::string text = hub_cfg;
  text.replace(text.find("/var/spool/ftn/out"), 18, "spool/out/");
  text.replace(text.find("inbound  = /var/spool/ftn/in"), 28,
               "inbound = /var/spool/ftn/in/\nplayers = /srv/bbs/PLAYERS.DAT");
  home.write("league.cfg", text);
  const auto opened = open_league_home(home.path(), platform::real_disk());
  ASSERT_TRUE(std::holds_alternative<LeagueHome>(opened)) << std::get<HomeFault>(opened).what;
  const LeagueHome& league = std::get<LeagueHome>(opened);
  EXPECT_EQ(league.outbound, home.file("spool/out"));
  EXPECT_EQ(league.inbound, "/var/spool/ftn/in");
  EXPECT_EQ(league.players, "/srv/bbs/PLAYERS.DAT");
}

// Like ssh with a private key: a league.cfg holding keys that others may read is
// refused with the mode it needs; one without keys is read whatever its mode.
TEST(LeagueHome, RefusesKeysOthersMayRead) {
  const fakes::TempDir home;
  home.write("league.cfg", std::string(hub_cfg) + hub_keys);
  for (const mode_t mode : {0644, 0640, 0604}) {
    ::chmod(home.file("league.cfg").c_str(), mode);
    const auto opened = open_league_home(home.path(), platform::real_disk());
    ASSERT_TRUE(std::holds_alternative<HomeFault>(opened)) << mode;
    const std::string& said = std::get<HomeFault>(opened).what;
    EXPECT_NE(said.find("chmod 600"), std::string::npos) << said;
    EXPECT_EQ(said.find("s3cret"), std::string::npos) << said;
    EXPECT_EQ(std::get<HomeFault>(opened).log_home, home.path());
  }
  for (const mode_t mode : {0600, 0400}) {
    ::chmod(home.file("league.cfg").c_str(), mode);
    EXPECT_TRUE(std::holds_alternative<LeagueHome>(open_league_home(home.path(), platform::real_disk())))
        << mode;
  }
  ::chmod(home.file("league.cfg").c_str(), 0644);
  home.write("league.cfg", hub_cfg);
  EXPECT_TRUE(std::holds_alternative<LeagueHome>(open_league_home(home.path(), platform::real_disk())));
}

// A league of 2,500 members, each with the longest name a league file carries and a
// key of 64 hexadecimal digits, is read whole.
TEST(LeagueHome, ReadsALeagueOfTwoAndAHalfThousandKeyedMembers) {
  constexpr int members = 2500;
  std::string list = "[members]\n";
  std::string keys = "[keys]\n";
  for (int n = 1; n <= members; ++n) {
    const std::string address =
        "21:" + std::to_string(1000 + n / 1000) + "/" + std::to_string(n) + ".1@fsxnet";
    list += address + " = " + std::string(max_title_bytes - 5, 'B') + std::to_string(10000 + n) + "\n";
    keys += address + " = " + std::string(64, 'f') + "\n";
  }
  const fakes::TempDir home;
  home.write("league.cfg",
             std::string(hub_cfg).substr(0, std::string(hub_cfg).find("[members]")) + list + keys);
  ::chmod(home.file("league.cfg").c_str(), 0600);
  const auto opened = open_league_home(home.path(), platform::real_disk());
  ASSERT_TRUE(std::holds_alternative<LeagueHome>(opened)) << std::get<HomeFault>(opened).what;
  const LeagueConfig& config = std::get<LeagueHome>(opened).config;
  ASSERT_EQ(config.members.size(), static_cast<std::size_t>(members));
  EXPECT_EQ(config.members.back().key, std::string(64, 'f'));
}

// The tool names the file with the line; the visit log of the home hears of it, except
// in a home with no league.cfg at all, which takes part in no league.
TEST(LeagueHome, RefusesAFaultyFileNamingItAndTheLine) {
  const fakes::TempDir home;
  std::string text = hub_cfg;
  text.replace(text.find("hub      = 21:1/100@fsxnet"), 26, "hub = 21:1");
  home.write("league.cfg", text);
  const auto opened = open_league_home(home.path(), platform::real_disk());
  ASSERT_TRUE(std::holds_alternative<HomeFault>(opened));
  const HomeFault& fault = std::get<HomeFault>(opened);
  EXPECT_EQ(fault.what,
            home.file("league.cfg") + ":5: hub is no FTN address (zone:net/node[.point][@domain]): 21:1");
  EXPECT_EQ(fault.log_home, home.path());

  const fakes::TempDir plain;
  const auto none = open_league_home(plain.path(), platform::real_disk());
  ASSERT_TRUE(std::holds_alternative<HomeFault>(none));
  // Said in words: what is missing, in which home, and that a league is chosen.
  const std::string& said = std::get<HomeFault>(none).what;
  EXPECT_NE(said.find("no league.cfg in " + plain.path()), std::string::npos) << said;
  EXPECT_NE(said.find("opt-in"), std::string::npos) << said;
  EXPECT_EQ(said.find("No such file"), std::string::npos) << said;
  EXPECT_EQ(std::get<HomeFault>(none).log_home, "");
}

}  // namespace
}  // namespace league
