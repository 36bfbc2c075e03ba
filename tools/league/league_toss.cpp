// toss: the league's files taken from the secure inbound. Each file is first judged by
// its header alone (its kind, the league's name, its sender, its age against what is
// held), so that a stranger's file is refused without reading the rest; of what passes,
// only each sender's newest is read whole and checked (its checksum and signature),
// from the one descriptor it was opened with, and what is held, published and queued
// is written anew from those bytes. A refused file changes nothing else. Paths come
// only from the configuration and from numbers.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "platform/text/outside_text.h"
#include "tools/league/bso_path.h"
#include "tools/league/inbound_file.h"
#include "tools/league/insecure_inbound.h"
#include "tools/league/league_commands.h"
#include "tools/league/league_io.h"
#include "tools/league/refused_files.h"
#include "tools/league/standings.h"

namespace league {
namespace {

// At most this many files of the inbound are looked at in one run; the rest wait for
// the next. With one file read whole at a time, a run holds a few megabytes at most.
constexpr std::size_t max_files_per_run = 4096;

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

std::string name_of(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

// A file that is no plain file (a link, never followed, or a device) is moved aside as
// it is; any other is kept aside as the bytes judged: its header when that was enough
// to refuse it, else the whole file. A flood of big files so costs league/bad/ little.
void refuse(const LeagueHome& home, LeagueLog& log, const InboundFile& file, std::string_view judged,
            const std::string& why, std::time_t now) {
  const std::string name = name_of(file.path());
  std::string where;
  // A name as the log shows it: the mailer takes any name a peer sends.
  const auto moved_to = [&](const std::string& path) {
    return "; moved to " + platform::quoted_bytes(path.substr(home.home.size() + 1));
  };
  try {
    if (!file.is_open() || !file.is_regular()) {
      where = moved_to(move_into(*home.disk, file.path(), home.bad_dir()));
    } else {
      const std::string kept = keep_refused(home.bad_dir(), name, judged.substr(0, max_file_bytes));
      remove_if_same(file.path(), file.identity());
      where = judged.size() < file.size() ? "; its first " + std::to_string(judged.size()) + " bytes" : "";
      where += moved_to(kept);
    }
  } catch (const std::exception& e) {
    where = std::string("; ") + e.what();
  }
  log.refuse("refused " + platform::quoted_bytes(name) + " from the inbound: " + why + where, now);
}

// A file made further ahead than this by the sender's clock would stand as newer than
// every true file to come, and shut its sender out; a clock a day wrong still passes.
constexpr std::time_t max_clock_ahead = 24 * 60 * 60;

// What a file must be beyond sound: the side's kind, the league's, of a sane age, from
// a sender this side takes files from, not older than what is held for that sender.
class Judge {
 public:
  Judge(const LeagueHome& home, FileKind kind, std::time_t now)
      : home_(home), kind_(kind), latest_(made_text(now + max_clock_ahead)) {}

  // Why `file` (read whole or its header only) is refused; nothing when it may be taken.
  std::optional<std::string> refusal(const LeagueFile& file) {
    if (file.kind != kind_) return "it is no league file of the kind this BBS takes";
    if (file.league != home_.config.name) return "it is not this league's but " + file.league + "'s";
    if (file.made > latest_) return "it is made in the future, " + file.made;
    if (kind_ == FileKind::standings) {
      if (file.from != home_.config.hub) return "it is not from the hub " + address_text(home_.config.hub);
      if (file.made < held_made(home_.held_standings()))
        return std::string("it is older than the standings held");
      return std::nullopt;
    }
    const Member* member = member_of(file.from);
    if (member == nullptr) return address_text(file.from) + " is no member of the league";
    if (file.made < held_made(home_.held_scores(member->address))) {
      return "it is older than the file held for " + address_text(member->address);
    }
    return std::nullopt;
  }

  // Why the whole file's bytes are refused where its sender holds a key.
  std::optional<std::string> signature_refusal(const std::string& bytes, const LeagueFile& file) const {
    if (kind_ == FileKind::standings) {
      if (!home_.config.key.empty() && !signed_with(bytes, file, home_.config.key)) {
        return std::string("it bears no true signature under this BBS's key");
      }
      return std::nullopt;
    }
    const Member* member = member_of(file.from);
    if (member != nullptr && !member->key.empty() && !signed_with(bytes, file, member->key)) {
      return "it bears no true signature under the key held for " + address_text(member->address);
    }
    return std::nullopt;
  }

  // Where what is taken from the sender of `file`, one that passed refusal(), is held.
  std::string held_path(const LeagueFile& file) const {
    return kind_ == FileKind::standings ? home_.held_standings()
                                        : home_.held_scores(member_of(file.from)->address);
  }

  const Member* member_of(const FtnAddress& address) const {
    for (const Member& member : home_.config.members) {
      if (member.address == address) return &member;
    }
    return nullptr;
  }

  // Once a file is taken for a sender, it is what the sender's next files are held against.
  void taken(const std::string& held_path, const std::string& made) { held_[held_path] = made; }

 private:
  const std::string& held_made(const std::string& held_path) {
    auto found = held_.find(held_path);
    if (found == held_.end()) {
      const std::optional<LeagueFile> held = read_held(held_path);
      found = held_.emplace(held_path, held ? held->made : std::string()).first;
    }
    return found->second;
  }

  const LeagueHome& home_;
  FileKind kind_;
  std::string latest_;
  std::map<std::string, std::string> held_;  // the MADE of what is held, by its path
};

// A file whose header passed: all that is kept of it until its sender's turn.
struct Candidate {
  std::string path;
  std::string made;
  FileIdentity identity;
};

// Judges every league file in the inbound by its header; those refused are moved aside
// at once. The rest by sender (the held file's path), each sender's newest first.
std::map<std::string, std::vector<Candidate>> judge_headers(const LeagueHome& home, LeagueLog& log,
                                                            Judge& judge, std::time_t now) {
  std::vector<std::string> names = files_with_extension(home.inbound, "DLS");
  for (std::string& name : files_with_extension(home.inbound, "DLT")) names.push_back(std::move(name));
  std::sort(names.begin(), names.end());
  if (names.size() > max_files_per_run) names.resize(max_files_per_run);
  std::map<std::string, std::vector<Candidate>> by_sender;
  for (const std::string& name : names) {
    const InboundFile file(home.inbound + "/" + name);
    if (!file.is_open()) {
      if (errno == ENOENT) continue;  // taken meanwhile by another run
      // A link is never followed: what it points at may be anywhere. A socket (ENXIO)
      // would fail every run if it stayed.
      if (errno == ELOOP || errno == ENXIO) {
        refuse(home, log, file, {}, "it is no plain file but a link or a device", now);
      } else {
        log.refuse("cannot read " + platform::quoted_bytes(name) + " in the inbound: " + std::strerror(errno),
                   now);
      }
      continue;
    }
    if (!file.is_regular()) {
      refuse(home, log, file, {}, "it is no plain file but a link or a device", now);
      continue;
    }
    std::string head;
    if (!file.read_start(max_header_bytes, head)) {
      log.refuse("cannot read " + platform::quoted_bytes(name) + " in the inbound: " + std::strerror(errno),
                 now);
      continue;
    }
    std::variant<LeagueFile, FileFault> read = read_league_header(head);
    if (const FileFault* fault = std::get_if<FileFault>(&read)) {
      refuse(home, log, file, head, fault->what, now);
      continue;
    }
    LeagueFile& header = std::get<LeagueFile>(read);
    header.from = in_domain(header.from, home.config);
    if (std::optional<std::string> why = judge.refusal(header)) {
      refuse(home, log, file, head, *why, now);
    } else if (file.size() > max_file_bytes) {
      refuse(home, log, file, head, "it is too large", now);
    } else {
      by_sender[judge.held_path(header)].push_back(Candidate{file.path(), header.made, file.identity()});
    }
  }
  for (auto& [held, candidates] : by_sender) {
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.made > b.made; });
  }
  return by_sender;
}

// Takes the newest sound file of one sender into `held_path`, checked whole from one
// descriptor; the older ones it stands for leave the inbound. The standings taken, if any.
std::optional<LeagueFile> take_newest(const LeagueHome& home, LeagueLog& log, Judge& judge,
                                      const std::string& held_path, const std::vector<Candidate>& candidates,
                                      std::time_t now) {
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const InboundFile file(candidates[i].path);
    if (!file.is_open()) continue;  // gone meanwhile; whatever comes is for the next run
    // Another file under the name since its header was judged waits for the next run,
    // to be judged as it is.
    if (file.identity() != candidates[i].identity) {
      log.left_for_later();
      continue;
    }
    std::string bytes;
    switch (file.read_whole(max_file_bytes, bytes)) {
      case InboundFile::Whole::read:
        break;
      case InboundFile::Whole::growing:
        log.left_for_later();  // still being written: the next run reads it whole
        continue;
      case InboundFile::Whole::too_large:
        if (!file.read_start(max_header_bytes, bytes)) bytes.clear();
        refuse(home, log, file, bytes, "it is too large", now);
        continue;
      case InboundFile::Whole::failed:
        log.refuse("cannot read " + platform::quoted_bytes(name_of(file.path())) +
                       " in the inbound: " + std::strerror(errno),
                   now);
        continue;
    }
    std::variant<LeagueFile, FileFault> read = read_league_file(bytes);
    if (const FileFault* fault = std::get_if<FileFault>(&read)) {
      refuse(home, log, file, bytes, fault->what, now);
      continue;
    }
    LeagueFile& whole = std::get<LeagueFile>(read);
    whole.from = in_domain(whole.from, home.config);
    std::optional<std::string> why = judge.refusal(whole);
    if (!why) why = judge.signature_refusal(bytes, whole);
    // Rewritten in place since its header was judged, to name another sender: it waits
    // for the next run, to be judged as it now is.
    if (!why && judge.held_path(whole) != held_path) {
      log.left_for_later();
      continue;
    }
    if (why) {
      refuse(home, log, file, bytes, *why, now);
      continue;
    }
    replace_league_file(*home.disk, held_path, bytes);
    judge.taken(held_path, whole.made);
    log.took();
    remove_if_same(file.path(), file.identity());
    for (std::size_t older = i + 1; older < candidates.size(); ++older) {
      remove_if_same(candidates[older].path, candidates[older].identity);
    }
    return whole;
  }
  return std::nullopt;
}

// The standings as this BBS shows them: the league's longest hand only where the
// sysop has switched it on, so that a BBS without it shows what it always has.
LeagueFile as_shown(const LeagueHome& home, LeagueFile standings) {
  if (!home.config.longest_hand) standings.longest.reset();
  return standings;
}

void write_bulletins(const LeagueHome& home, const LeagueFile& standings) {
  const LeagueFile shown = as_shown(home, standings);
  replace_file(*home.disk, home.file("league.scr"), league_screen(shown));
  replace_file(*home.disk, home.file("league.json"), league_json(shown));
}

// Both bulletins as the standings held make them: a run killed, or a disk full, between
// the standings and a bulletin left one behind, and this run mends it.
void mend_bulletins(const LeagueHome& home) {
  std::optional<LeagueFile> held = read_held(home.held_standings());
  if (!held) return;
  held = as_shown(home, std::move(*held));
  for (const auto& [name, text] :
       {std::pair{"league.scr", league_screen(*held)}, std::pair{"league.json", league_json(*held)}}) {
    std::string now;
    if (read_small_file(home.file(name), text.size(), now) && now == text) continue;
    replace_file(*home.disk, home.file(name), text);
  }
}

// Whether a member's file was taken after the standings were last made from them, by a
// run that did not get as far as making them.
bool standings_behind(const LeagueHome& home) {
  struct stat standings {};
  if (::stat(home.held_standings().c_str(), &standings) != 0) standings.st_mtim = {};
  for (const Member& member : home.config.members) {
    struct stat held {};
    if (::stat(home.held_scores(member.address).c_str(), &held) != 0) continue;
    if (held.st_mtim.tv_sec > standings.st_mtim.tv_sec ||
        (held.st_mtim.tv_sec == standings.st_mtim.tv_sec &&
         held.st_mtim.tv_nsec > standings.st_mtim.tv_nsec)) {
      return true;
    }
  }
  return false;
}

int toss_at_hub(const LeagueHome& home, LeagueLog& log, std::time_t now) {
  const int refused_before = log.refusals();
  make_folders(home.league_dir() + "/members");
  Judge judge(home, FileKind::scores, now);
  bool taken = false;
  for (const auto& [held, candidates] : judge_headers(home, log, judge, now)) {
    taken = take_newest(home, log, judge, held, candidates, now).has_value() || taken;
  }
  prune_refused(home.bad_dir());
  if ((taken || standings_behind(home)) && !publish_standings(home, log, now)) return 1;
  mend_bulletins(home);
  return log.refusals() == refused_before ? 0 : 1;
}

int toss_at_member(const LeagueHome& home, LeagueLog& log, std::time_t now) {
  const int refused_before = log.refusals();
  make_folders(home.league_dir());
  Judge judge(home, FileKind::standings, now);
  for (const auto& [held, candidates] : judge_headers(home, log, judge, now)) {
    take_newest(home, log, judge, held, candidates, now);
  }
  prune_refused(home.bad_dir());
  mend_bulletins(home);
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
      held.push_back(HeldScores{address, bbs, std::move(file->players), std::move(file->longest)});
    }
  };
  hold(config.address, config.bbs);
  for (const Member& member : config.members) hold(member.address, member.bbs);
  LeagueFile standings = merge_standings(config.name, config.address, made_text(now), held);
  // Without the switch the standings are as an older hub makes them, whatever members send.
  if (!config.longest_hand) standings.longest.reset();
  const std::string bytes = write_league_file(standings);
  make_folders(home.league_dir());
  replace_file(*home.disk, home.held_standings(), bytes);
  // Every unsigned copy is a link to the standings held, which are only ever replaced:
  // no file to create and write for each. A signed copy is the member's own.
  const auto link = [&](const std::string& copy) {
    link_league_file(*home.disk, home.held_standings(), copy, bytes);
  };
  const std::string name = node_file_name(config.address, "DLT");
  bool all_queued = true;
  for (const Member& member : config.members) {
    std::string signed_bytes;
    const auto sign = [&](const std::string& copy) {
      if (signed_bytes.empty()) signed_bytes = write_league_file(standings, member.key);
      replace_league_file(*home.disk, copy, signed_bytes);
    };
    const std::function<void(const std::string&)> place =
        member.key.empty() ? std::function<void(const std::string&)>(link) : sign;
    all_queued = queue_for(home, log, member.address, name, place, now) && all_queued;
  }
  // The bulletins last: a run cut short at one has queued the standings held, which no
  // later run would queue again until a member's file came, and the next run mends it.
  write_bulletins(home, standings);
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
  const LeagueFile shown = as_shown(home, *held);
  const std::string text = json ? league_json(shown) : league_screen(shown);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

}  // namespace league
