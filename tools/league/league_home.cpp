// Reading the home's league.cfg and naming the places inside the home.
#include "tools/league/league_home.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/league/league_io.h"

namespace league {
namespace {

// Turns a folder into a LeagueHome step by step: the path is made absolute, league.cfg is read,
// bounded and parsed, its mode is checked if it holds keys, and the configured paths are settled
// against the home. The first step to fail returns a HomeFault, so no half-filled home gets out.
std::string inside(const std::string& home, const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  return home + "/" + path;
}

// Stops at one character, so the root "/" survives.
std::string without_trailing_slash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A member's line and its key's line take some 250 bytes at most (the longest name a
// league file carries, a long address, a long key): room for 4,000 keyed members, and
// still a bound on what a stray file given as league.cfg costs to read.
constexpr std::size_t max_config_bytes = 1024 * 1024;

}  // namespace

std::string LeagueHome::held_scores(const FtnAddress& bbs) const {
  return league_dir() + "/members/" + address_file_stem(bbs) + ".DLS";
}

std::string LeagueHome::out_dir(const FtnAddress& peer) const {
  return league_dir() + "/out/" + address_file_stem(peer);
}

std::variant<LeagueHome, HomeFault> open_league_home(const std::string& dir, const platform::Disk& disk) {
  char resolved[PATH_MAX];
  if (realpath(dir.c_str(), resolved) == nullptr) return HomeFault{dir + ": " + std::strerror(errno), ""};
  LeagueHome home;
  home.disk = &disk;
  home.home = resolved;
  const std::string cfg = home.file("league.cfg");
  std::string text;
  // A home without league.cfg takes part in no league, and nothing is written there.
  if (!read_small_file(cfg, max_config_bytes, text)) {
    if (errno == ENOENT) {
      return HomeFault{"there is no league.cfg in " + home.home +
                           ": this home takes part in no league. The league is opt-in: write a league.cfg "
                           "there to join one, or name the door's home with --home DIR",
                       ""};
    }
    return HomeFault{cfg + ": " + std::strerror(errno), home.home};
  }
  if (text.size() > max_config_bytes) return HomeFault{cfg + ": the file is too large", home.home};
  std::variant<LeagueConfig, ConfigFault> parsed = parse_league_config(text);
  if (const ConfigFault* fault = std::get_if<ConfigFault>(&parsed)) {
    return HomeFault{cfg + ":" + std::to_string(fault->line) + ": " + fault->what, home.home};
  }
  home.config = std::get<LeagueConfig>(std::move(parsed));
  // As ssh does with a private key: a secret that others may read is no secret.
  struct stat info {};
  if (home.config.holds_a_key() && ::stat(cfg.c_str(), &info) == 0 && (info.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return HomeFault{cfg + ": it holds league keys, yet users other than its owner may read it (mode " +
                         mode + "); make it its owner's alone: chmod 600 " + cfg,
                     home.home};
  }
  home.outbound = without_trailing_slash(inside(home.home, home.config.outbound));
  home.inbound = without_trailing_slash(inside(home.home, home.config.inbound));
  if (!home.config.insecure.empty())
    home.insecure = without_trailing_slash(inside(home.home, home.config.insecure));
  home.players = inside(home.home, home.config.players);
  return home;
}

}  // namespace league
