// The league's check, one finding a line.
#include "tools/league/league_check.h"

#include "door/door_settings.h"
#include "platform/files/files.h"

#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <variant>
#include <vector>

#include "tools/league/bso_path.h"
#include "tools/league/league_file.h"
#include "tools/league/league_home.h"
#include "tools/league/league_io.h"
#include "tools/league/league_text.h"

namespace league {
namespace {

// Files move once a day; two days without one means a link or a run is not working.
constexpr std::time_t stale_after = 2 * 24 * 60 * 60;
// A key a sysop can guess is none.
constexpr std::size_t min_key_bytes = 16;

// Gathers the findings of one check as lines of the caller's string and counts the problems among
// them. The count alone decides the status, so a finding that should make the check fail has to go
// through problem().
class Findings {
 public:
  explicit Findings(std::string& report) : report_(report) {}
  void problem(const std::string& text) {
    ++problems_;
    report_ += "problem: " + cleaned(text) + "\n";
  }
  void ok(const std::string& text) { report_ += "ok: " + cleaned(text) + "\n"; }
  // Called once, after the last finding: it adds the closing tally and gives the exit status, 0
  // without problems and 1 with any number of them.
  int end() {
    report_ += "dicey-league check: " +
               (problems_ == 0   ? std::string("no problems")
                : problems_ == 1 ? std::string("1 problem")
                                 : std::to_string(problems_) + " problems") +
               "\n";
    return problems_ == 0 ? 0 : 1;
  }

 private:
  // A reference to the caller's string, which has to outlive this object.
  std::string& report_;
  int problems_ = 0;
};

// Who the mailer runs as: whoever owns its inbound, where it writes what it receives.
struct Mailer {
  uid_t uid = 0;
  // Every group whose rights count for the mailer, used by may().
  std::vector<gid_t> groups;
  std::string name;
};

// Starts from what the folder itself tells, its owner, its group and a name such as "uid 1000",
// then replaces the name and groups with those of the account when the system knows one.
Mailer mailer_of(const struct stat& inbound) {
  Mailer mailer{inbound.st_uid, {inbound.st_gid}, "uid " + std::to_string(inbound.st_uid)};
  if (const passwd* user = ::getpwuid(inbound.st_uid)) {
    mailer.name = user->pw_name;
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    // `count` goes in as the room for 64 groups and comes out as the number found. An account in
    // more groups makes the call fail, and the inbound's own group stays as the only one.
    if (::getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) >= 0) {
      groups.resize(static_cast<std::size_t>(count));
      mailer.groups = groups;
    }
  }
  return mailer;
}

// Whether `mailer` has the `bits` (4 read, 2 write, 1 search) on a file of `info`.
bool may(const Mailer& mailer, const struct stat& info, unsigned bits) {
  // Root is not held back by read and write bits.
  if (mailer.uid == 0) return true;
  unsigned granted = info.st_mode & 07;
  // Just one set of bits counts, as in the kernel: the owner's for the owner, even when the
  // group's would grant more. On a file of mode 0640 the owner has 6, a member of its group 4 and
  // anyone else 0, so asking a group member for 2 fails.
  if (info.st_uid == mailer.uid) {
    granted = (info.st_mode >> 6) & 07;
  } else {
    for (gid_t group : mailer.groups) {
      if (group == info.st_gid) granted = (info.st_mode >> 3) & 07;
    }
  }
  return (granted & bits) == bits;
}

// Follows links, so a link to a folder counts as one. `info` is for the caller to use only after
// true.
bool is_folder(const std::string& path, struct stat& info) {
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A file that cannot be read and one that does not parse both give nothing, so check_ages()
// reports either as not there yet.
std::optional<LeagueFile> held_file(const std::string& path) {
  std::string bytes;
  if (!read_small_file(path, max_file_bytes, bytes)) return std::nullopt;
  std::variant<LeagueFile, FileFault> read = read_league_file(bytes);
  if (LeagueFile* file = std::get_if<LeagueFile>(&read)) return std::move(*file);
  return std::nullopt;
}

// A folder that cannot be opened gives an empty list, the same as an empty one. Names starting
// with a dot are kept, and the caller decides about them.
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  return names;
}

void check_config(const LeagueHome& home, Findings& findings) {
  const std::string cfg = home.file("league.cfg");
  struct stat info {};
  // 022 is the write bit of group and others: mode 0664 leaves 020 and is a problem, 0644 leaves
  // 0. The file holds the keys and says where files go.
  if (::stat(cfg.c_str(), &info) == 0 && (info.st_mode & 022) != 0) {
    findings.problem(cfg + " may be changed by users other than its owner: chmod go-w " + cfg);
  } else {
    findings.ok(cfg + " is read, " + (home.config.is_hub() ? "the hub of " : "a member of ") +
                home.config.name);
  }
  // An empty key is passed over here; 15 bytes are reported and 16 are enough. The finding gives
  // the length and never the key, as the report goes to the screen.
  const auto short_key = [&](const std::string& key, const std::string& whose) {
    if (!key.empty() && key.size() < min_key_bytes) {
      findings.problem("the key " + whose + " is short (" + std::to_string(key.size()) +
                       " bytes): make one with openssl rand -hex 32");
    }
  };
  // The hand comes from the table's history, so the setting is of use only when the door's own
  // settings load and record it.
  if (home.config.longest_hand) {
    const platform::FileSystem files(home.home);
    const auto settings = door::load_door_settings(files.resolve(door::settings_file));
    if (const std::string* fault = std::get_if<std::string>(&settings)) {
      findings.problem("longest_hand is on, yet " + *fault);
    } else if (!std::get<door::DoorSettings>(settings).record_history) {
      findings.problem(
          "longest_hand is on, yet the table keeps no history to take it from: [history] "
          "record = on in dicey.ini");
    } else {
      findings.ok("the longest hand of DICEY.DB goes with the scores");
    }
  }
  short_key(home.config.key, "shared with the hub");
  for (const Member& member : home.config.members) {
    short_key(member.key, "of " + address_text(member.address));
  }
}

// Fills `mailer` only when the inbound is a folder. check_queue() relies on it to judge the
// mailer's rights, so this has to run first.
void check_folders(const LeagueHome& home, Findings& findings, std::optional<Mailer>& mailer) {
  struct stat info {};
  if (!is_folder(home.inbound, info)) {
    findings.problem("the inbound " + home.inbound + " is no folder");
  } else {
    mailer = mailer_of(info);
    // access() asks for the user running the check, while may() works out the rights of the
    // mailer's user. Taking a file out of a folder needs write and search on the folder.
    if (::access(home.inbound.c_str(), R_OK | W_OK | X_OK) != 0) {
      findings.problem("this user cannot take files out of the inbound " + home.inbound);
    } else {
      findings.ok("the inbound " + home.inbound + ", written by the mailer's user " + mailer->name);
    }
  }
  if (!is_folder(home.outbound, info)) {
    findings.problem("the outbound " + home.outbound + " is no folder");
  } else if (::access(home.outbound.c_str(), W_OK | X_OK) != 0) {
    findings.problem("this user cannot write the outbound " + home.outbound);
  } else {
    findings.ok("the outbound " + home.outbound);
  }
  if (!home.insecure.empty()) {
    if (!is_folder(home.insecure, info)) {
      findings.problem("the insecure inbound " + home.insecure + " is no folder");
    } else if (home.insecure == home.inbound) {
      findings.problem(
          "the insecure inbound is the secure one: give the mailer's inbound-nonsecure a folder "
          "of its own");
    } else {
      std::vector<std::string> waiting;
      // A listing that throws becomes a finding and the check goes on. Names already gathered from
      // the DLS listing are still counted when the DLT one fails.
      try {
        waiting = files_with_extension(home.insecure, "DLS");
        for (std::string& name : files_with_extension(home.insecure, "DLT"))
          waiting.push_back(std::move(name));
      } catch (const std::exception& e) {
        findings.problem(e.what());
      }
      if (!waiting.empty()) {
        findings.problem(std::to_string(waiting.size()) + " league file" + (waiting.size() == 1 ? "" : "s") +
                         " in the insecure inbound " + home.insecure +
                         ", never read: a link without its session password");
      }
    }
  }
}

// What waits for `peer`: the copies in league/out/ and the flow file's lines, whether the
// mailer's user can send and remove them, and the node's busy flag.
void check_queue(const LeagueHome& home, const FtnAddress& peer, std::time_t now,
                 const std::optional<Mailer>& mailer, Findings& findings) {
  const std::string who = address_text(peer);
  const std::string folder = home.out_dir(peer);
  struct stat folder_info {};
  const bool has_folder = is_folder(folder, folder_info);
  // A peer without a folder has no copies waiting, which is no problem; its busy flag is still
  // looked at below.
  for (const std::string& name : has_folder ? entries(folder) : std::vector<std::string>{}) {
    if (name.front() == '.') continue;
    const std::string path = folder + "/" + name;
    struct stat info {};
    // A copy may go between the listing and this look, as the mailer removes what it has sent.
    if (::lstat(path.c_str(), &info) != 0) continue;
    const long hours = static_cast<long>((now - info.st_mtime) / 3600);
    // The age is compared in seconds but shown in whole hours: exactly 48 hours still passes, and
    // one second more is a problem shown as 48 hours.
    if (now - info.st_mtime > stale_after) {
      findings.problem(name + " has waited " + std::to_string(hours) + " hours for " + who +
                       ": the mailer has not carried it");
    } else {
      findings.ok(name + " waits for " + who + " (" + std::to_string(hours) + " hours)");
    }
    // Removing a file is a right on its folder, so the folder needs write and search (2 | 1) and
    // the file only read. Without a known mailer this is not judged.
    if (mailer && (!may(*mailer, info, 4) || !may(*mailer, folder_info, 2 | 1))) {
      findings.problem("the mailer's user " + mailer->name + " cannot read " + path +
                       " or remove it once sent: run dicey-league under umask 002 in a group they share");
    }
  }
  const BsoPaths paths = bso_paths(home.outbound, home.config.address.zone, peer);
  struct stat flag {};
  if (::lstat(paths.bsy.c_str(), &flag) == 0) {
    std::string text;
    read_small_file(paths.bsy, 128, text);
    const long minutes = static_cast<long>((now - flag.st_mtime) / 60);
    // The same mark that attach_queue.cpp writes at the start of its flags; the two have to change
    // together, or our own flags would be taken for the mailer's.
    if (text.starts_with("dicey-league ")) {
      findings.problem("a busy flag of this tool stands for " + who + " (" + paths.bsy + ", " +
                       std::to_string(minutes) + " minutes): the next run clears it if its run is gone");
    } else if (minutes >= 60) {
      findings.problem("the mailer's busy flag " + paths.bsy + " has stood " + std::to_string(minutes) +
                       " minutes: a mailer killed in session? binkd's kill-old-bsy removes it");
    } else {
      findings.ok("the mailer is in session with " + who);
    }
  }
}

void check_ages(const LeagueHome& home, std::time_t now, Findings& findings) {
  // Ages are compared as text, so what made_text() writes has to sort in order of time and match
  // the form of `made` in the files.
  const std::string oldest = made_text(now - stale_after);
  const std::optional<LeagueFile> standings = held_file(home.held_standings());
  // A hub makes the standings itself and a member gets them, so the same finding is worded for
  // either.
  const char* held_how = home.config.is_hub() ? "made" : "received";
  if (!standings) {
    findings.problem(std::string("no standings ") + held_how + " yet (" + home.held_standings() + ")");
  } else if (standings->made < oldest) {
    findings.problem(std::string("the standings ") + held_how + " last are of " + standings->made);
  } else {
    findings.ok(std::string("the standings ") + held_how + " last are of " + standings->made);
  }
  // Members whose scores are recent get no line, which keeps a large league's report short.
  for (const Member& member : home.config.members) {
    const std::optional<LeagueFile> scores = held_file(home.held_scores(member.address));
    const std::string who = address_text(member.address) + " (" + member.bbs + ")";
    if (!scores) {
      findings.problem("no scores received yet from " + who);
    } else if (scores->made < oldest) {
      findings.problem("the last scores from " + who + " are of " + scores->made);
    }
  }
}

// Counts whatever stands in the folder, dot names too, and adds no line when it is empty.
void check_bad(const LeagueHome& home, Findings& findings) {
  const std::vector<std::string> refused = entries(home.bad_dir());
  if (refused.empty()) return;
  findings.problem(std::to_string(refused.size()) + " refused file" + (refused.size() == 1 ? "" : "s") +
                   " in " + home.bad_dir() + ": DICEY.LOG says why each was refused");
}

}  // namespace

// Opens the league's home, then runs each check on it with one shared Findings, so a problem in
// one does not keep the others from reporting. `report` is added to, not cleared.
int check_league(const std::string& dir, const platform::Disk& disk, std::time_t now, std::string& report) {
  Findings findings(report);
  std::variant<LeagueHome, HomeFault> opened = open_league_home(dir, disk);
  // Without a home there are no folders or peers to look at, so the fault is the only finding.
  if (const HomeFault* fault = std::get_if<HomeFault>(&opened)) {
    findings.problem(fault->what);
    return findings.end();
  }
  const LeagueHome& home = std::get<LeagueHome>(opened);
  std::optional<Mailer> mailer;
  check_config(home, findings);
  check_folders(home, findings, mailer);
  std::vector<FtnAddress> peers;
  // A hub exchanges files with every member, a member only with its hub, so these are the nodes
  // whose queues matter.
  if (home.config.is_hub()) {
    for (const Member& member : home.config.members) peers.push_back(member.address);
  } else {
    peers.push_back(home.config.hub);
  }
  for (const FtnAddress& peer : peers) check_queue(home, peer, now, mailer, findings);
  check_ages(home, now, findings);
  check_bad(home, findings);
  return findings.end();
}

}  // namespace league
