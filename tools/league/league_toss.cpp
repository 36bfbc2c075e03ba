// toss: the league's files taken from the secure inbound. Each is read whole, checked
// (its checksum, the league's name, its sender, its age against what is held) and
// then either taken, or refused and moved aside into the home; a refused file
// changes nothing else. Paths come only from the configuration and from numbers.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "tools/league/bso_path.h"
#include "tools/league/insecure_inbound.h"
#include "tools/league/league_commands.h"
#include "tools/league/league_io.h"
#include "tools/league/standings.h"

namespace league {
namespace {

struct Arrival {
  std::string path;
  std::string name;
  LeagueFile file;
  std::string bytes;
};

std::optional<LeagueFile> read_held(const std::string& path) {
  std::string bytes;
  if (!read_small_file(path, max_file_bytes, bytes)) return std::nullopt;
  std::variant<LeagueFile, FileFault> read = read_league_file(bytes);
  if (LeagueFile* file = std::get_if<LeagueFile>(&read)) return std::move(*file);
  return std::nullopt;
}

// An address in a file without a domain is in the league's domain.
FtnAddress in_domain(FtnAddress address, const LeagueConfig& config) {
  if (address.domain.empty()) address.domain = config.address.domain;
  return address;
}

void refuse(const LeagueHome& home, LeagueLog& log, const std::string& path, const std::string& why,
            std::time_t now) {
  const std::string name = path.substr(path.find_last_of('/') + 1);
  std::string where;
  try {
    where = move_into(path, home.bad_dir());
    where = "; moved to " + where.substr(home.home.size() + 1);
  } catch (const std::exception& e) {
    where = std::string("; ") + e.what();
  }
  log.refuse("refused " + name + " from the inbound: " + why + where, now);
}

// A file made further ahead than this by the sender's clock would stand as newer than
// every true file to come, and shut its sender out; a clock a day wrong still passes.
constexpr std::time_t max_clock_ahead = 24 * 60 * 60;

// Reads every file of ours in the inbound, of either kind; those that are no sound
// league file of the kind this BBS takes, of its league and of a sane age, are refused
// at once. The rest come oldest first.
std::vector<Arrival> read_arrivals(const LeagueHome& home, LeagueLog& log, FileKind kind, std::time_t now) {
  std::vector<Arrival> arrivals;
  std::vector<std::string> names = files_with_extension(home.inbound, "DLS");
  for (std::string& name : files_with_extension(home.inbound, "DLT")) names.push_back(std::move(name));
  const std::string latest = made_text(now + max_clock_ahead);
  for (const std::string& name : names) {
    Arrival arrival{home.inbound + "/" + name, name, {}, {}};
    if (!read_small_file(arrival.path, max_file_bytes, arrival.bytes)) {
      if (errno == ENOENT) continue;  // taken meanwhile by another run
      // A link is never followed: what it points at may be anywhere. A socket (ENXIO)
      // would fail every run if it stayed.
      if (errno == ELOOP || errno == EINVAL || errno == ENXIO) {
        refuse(home, log, arrival.path, "it is no plain file but a link or a device", now);
      } else {
        log.refuse("cannot read " + name + " in the inbound: " + std::strerror(errno), now);
      }
      continue;
    }
    std::variant<LeagueFile, FileFault> read = read_league_file(arrival.bytes);
    if (const FileFault* fault = std::get_if<FileFault>(&read)) {
      refuse(home, log, arrival.path, fault->what, now);
      continue;
    }
    arrival.file = std::get<LeagueFile>(std::move(read));
    arrival.file.from = in_domain(arrival.file.from, home.config);
    if (arrival.file.kind != kind) {
      refuse(home, log, arrival.path, "it is no league file of the kind this BBS takes", now);
    } else if (arrival.file.league != home.config.name) {
      refuse(home, log, arrival.path, "it is not this league's but " + arrival.file.league + "'s", now);
    } else if (arrival.file.made > latest) {
      refuse(home, log, arrival.path, "it is made in the future, " + arrival.file.made, now);
    } else {
      arrivals.push_back(std::move(arrival));
    }
  }
  std::stable_sort(arrivals.begin(), arrivals.end(),
                   [](const Arrival& a, const Arrival& b) { return a.file.made < b.file.made; });
  return arrivals;
}

void take(const Arrival& arrival, const std::string& held_path) {
  move_league_file(arrival.path, held_path, arrival.bytes);
}

bool older_than_held(const Arrival& arrival, const std::optional<LeagueFile>& held) {
  return held && arrival.file.made < held->made;
}

void write_bulletins(const LeagueHome& home, const LeagueFile& standings) {
  replace_file(home.file("league.scr"), league_screen(standings));
  replace_file(home.file("league.json"), league_json(standings));
}

int toss_at_hub(const LeagueHome& home, LeagueLog& log, std::time_t now) {
  const int refused_before = log.refusals();
  make_folders(home.league_dir() + "/members");
  bool taken = false;
  for (const Arrival& arrival : read_arrivals(home, log, FileKind::scores, now)) {
    const auto member = std::find_if(home.config.members.begin(), home.config.members.end(),
                                     [&](const Member& m) { return m.address == arrival.file.from; });
    if (member == home.config.members.end()) {
      refuse(home, log, arrival.path, address_text(arrival.file.from) + " is no member of the league", now);
      continue;
    }
    if (!member->key.empty() && !signed_with(arrival.bytes, arrival.file, member->key)) {
      refuse(home, log, arrival.path,
             "it bears no true signature under the key held for " + address_text(member->address), now);
      continue;
    }
    const std::string held_path = home.held_scores(member->address);
    if (older_than_held(arrival, read_held(held_path))) {
      refuse(home, log, arrival.path, "it is older than the file held for " + address_text(member->address),
             now);
      continue;
    }
    take(arrival, held_path);
    log.took();
    taken = true;
  }
  if (taken && !publish_standings(home, log, now)) return 1;
  return log.refusals() == refused_before ? 0 : 1;
}

int toss_at_member(const LeagueHome& home, LeagueLog& log, std::time_t now) {
  const int refused_before = log.refusals();
  make_folders(home.league_dir());
  std::optional<LeagueFile> held = read_held(home.held_standings());
  for (const Arrival& arrival : read_arrivals(home, log, FileKind::standings, now)) {
    if (arrival.file.from != home.config.hub) {
      refuse(home, log, arrival.path, "it is not from the hub " + address_text(home.config.hub), now);
      continue;
    }
    if (!home.config.key.empty() && !signed_with(arrival.bytes, arrival.file, home.config.key)) {
      refuse(home, log, arrival.path, "it bears no true signature under this BBS's key", now);
      continue;
    }
    if (older_than_held(arrival, held)) {
      refuse(home, log, arrival.path, "it is older than the standings held", now);
      continue;
    }
    take(arrival, home.held_standings());
    log.took();
    held = arrival.file;
    write_bulletins(home, arrival.file);
  }
  return log.refusals() == refused_before ? 0 : 1;
}

}  // namespace

LeagueFile held_standings(const LeagueHome& home) {
  if (std::optional<LeagueFile> held = read_held(home.held_standings())) return *held;
  LeagueFile none;
  none.kind = FileKind::standings;
  none.league = home.config.name;
  return none;
}

bool publish_standings(const LeagueHome& home, LeagueLog& log, std::time_t now) {
  const LeagueConfig& config = home.config;
  std::vector<HeldScores> held;
  const auto hold = [&](const FtnAddress& address, const std::string& bbs) {
    if (std::optional<LeagueFile> file = read_held(home.held_scores(address))) {
      held.push_back(HeldScores{address, bbs, std::move(file->players)});
    }
  };
  hold(config.address, config.bbs);
  for (const Member& member : config.members) hold(member.address, member.bbs);
  const LeagueFile standings = merge_standings(config.name, config.address, made_text(now), held);
  const std::string bytes = write_league_file(standings);
  make_folders(home.league_dir());
  replace_file(home.held_standings(), bytes);
  write_bulletins(home, standings);
  // Every unsigned copy is a link to the standings held, which are only ever replaced:
  // no file to create and write for each. A signed copy is the member's own.
  const auto link = [&](const std::string& copy) { link_league_file(home.held_standings(), copy, bytes); };
  const std::string name = node_file_name(config.address, "DLT");
  bool all_queued = true;
  for (const Member& member : config.members) {
    std::string signed_bytes;
    const auto sign = [&](const std::string& copy) {
      if (signed_bytes.empty()) signed_bytes = write_league_file(standings, member.key);
      replace_league_file(copy, signed_bytes);
    };
    const std::function<void(const std::string&)> place =
        member.key.empty() ? std::function<void(const std::string&)>(link) : sign;
    all_queued = queue_for(home, log, member.address, name, place, now) && all_queued;
  }
  return all_queued;
}

int toss_inbound(const LeagueHome& home, LeagueLog& log, std::time_t now) {
  require_outbound(home);
  warn_of_insecure_files(home, log, now);
  return home.config.is_hub() ? toss_at_hub(home, log, now) : toss_at_member(home, log, now);
}

int show_standings(const LeagueHome& home, bool json) {
  const std::optional<LeagueFile> held = read_held(home.held_standings());
  if (!held) {
    std::fprintf(stderr, "dicey-league: no standings are held yet in %s: %s\n", home.home.c_str(),
                 home.config.is_hub() ? "they are made by the hub's first toss or send"
                                      : "they come with the first toss after the hub's standings arrive");
    if (json) std::fputs("[]\n", stdout);
    return 1;
  }
  const std::string text = json ? league_json(*held) : league_screen(*held);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

}  // namespace league
