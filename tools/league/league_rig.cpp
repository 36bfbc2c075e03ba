// The test league's folders and its stand-in mailer.
#include "tools/league/league_rig.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <variant>

#include "accounts/player_record.h"
#include "history/database.h"
#include "tools/league/bso_path.h"
#include "tools/league/league_commands.h"

namespace league {

// Lays out a hub and its members as real folders and files, runs the league's send and toss
// against them, and plays the mailer between them. The constructor writes each home's league.cfg;
// later calls edit that file or add a player file or history beside it, so they shape the next run
// rather than one already made. A send leaves a flow file in the sender's outbound, deliver
// empties it into the peer's inbound, and a toss there takes up what came. A missing file reads as
// empty text here, which deliver relies on when nothing is queued.
std::string read_file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file_text(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  // With the error code a missing folder gives an empty loop instead of an exception.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, so tests can compare whole lists only once the names are
  // sorted.
  std::sort(names.begin(), names.end());
  return names;
}

// Index 0 is the hub and index i + 1 is member(i), with node number 100 plus the index: the second
// member named is bbs2 at 21:1/102.
LeagueRig::LeagueRig(const std::vector<std::string>& member_names) {
  std::vector<std::string> names = {"Hub BBS"};
  names.insert(names.end(), member_names.begin(), member_names.end());
  std::string members = "[members]\n";
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string dir = dir_.path() + "/bbs" + std::to_string(i);
    RigBbs bbs{names[i], FtnAddress{21, 1, static_cast<unsigned>(100 + i), 0, "fsxnet"}, dir + "/home",
               dir + "/in", dir + "/out"};
    for (const std::string& folder : {bbs.home, bbs.inbound, bbs.outbound}) {
      std::filesystem::create_directories(folder);
    }
    if (i > 0) members += address_text(bbs.address) + " = " + bbs.name + "\n";
    bbses_.push_back(bbs);
  }
  // A second pass, because the hub's file comes first and needs the member lines the first pass
  // gathered from all the others.
  for (std::size_t i = 0; i < bbses_.size(); ++i) {
    const RigBbs& bbs = bbses_[i];
    write_file_text(bbs.home + "/league.cfg",
                    "[league]\nname = DICEY High Rollers League\naddress = " + address_text(bbs.address) +
                        "\nbbs = " + bbs.name + "\nhub = 21:1/100@fsxnet\noutbound = " + bbs.outbound +
                        "\ninbound = " + bbs.inbound + "\n" + (i == 0 ? members : ""));
  }
}

// A member's file holds just the [league] section, so a key line appended at its end still falls
// inside it. The hub's file ends in [members], so its keys go under a heading of their own. With
// keys {"", "k"} only 21:1/102 gets one; more keys than members throws from member().
void LeagueRig::share_keys(const std::vector<std::string>& keys) const {
  std::string hub_keys = "[keys]\n";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].empty()) continue;
    const RigBbs& bbs = member(i);
    hub_keys += address_text(bbs.address) + " = " + keys[i] + "\n";
    write_file_text(bbs.home + "/league.cfg",
                    read_file_text(bbs.home + "/league.cfg") + "key = " + keys[i] + "\n");
  }
  write_file_text(hub().home + "/league.cfg", read_file_text(hub().home + "/league.cfg") + hub_keys);
  for (const RigBbs& bbs : bbses_) {
    std::filesystem::permissions(bbs.home + "/league.cfg",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
}

// Encodes the players back to back in the order given, replacing any earlier player file.
void LeagueRig::write_players(const RigBbs& bbs,
                              const std::vector<std::pair<std::string, float>>& players) const {
  std::string bytes;
  for (const auto& [name, wallet] : players) {
    accounts::PlayerRecord record;
    record.player_name = accounts::name_field(name);
    record.player_wallet = wallet;
    record.save_date = accounts::date_field("12-24-2026");
    record.reserved.fill(' ');
    const accounts::RecordBytes encoded = accounts::encode_record(record);
    bytes.append(encoded.data(), encoded.size());
  }
  write_file_text(bbs.home + "/PLAYERS.DAT", bytes);
}

// The visit goes in first because every throw row carries its id. All throws share hand 1 and are
// numbered from 1, each a 2 and 2 on point 4 that decides nothing, so they form one unbroken hand;
// zero rolls leaves a visit without throws.
void LeagueRig::record_hand(const RigBbs& bbs, bool record, const std::string& player, int rolls) const {
  write_file_text(bbs.home + "/dicey.ini",
                  std::string("[history]\nrecord = ") + (record ? "on" : "off") + "\n");
  history::Database db(bbs.home + "/" + history::database_file, 1000);
  history::Statement visit(db.handle(), "INSERT INTO visits (player, node, started) VALUES (?1, '1', ?2)");
  visit.bind(1, player).bind(2, std::string_view("2026-12-24 17:00:00")).run();
  const std::int64_t id = db.last_row();
  history::Statement row(db.handle(),
                         "INSERT INTO throws (visit, number, hand, first_die, second_die, point_before, made)"
                         " VALUES (?1, ?2, 1, 2, 2, 4, 'none')");
  for (int number = 1; number <= rolls; ++number) row.bind(1, id).bind(2, std::int64_t{number}).run();
}

void LeagueRig::switch_longest_on(const RigBbs& bbs) const {
  std::string cfg = read_file_text(bbs.home + "/league.cfg");
  // The 9 is the length of the heading with its newline. The line goes directly under the heading
  // because the end of the hub's file belongs to another section; without the heading, replace
  // throws.
  cfg.replace(cfg.find("[league]\n"), 9, "[league]\nlongest_hand = on\n");
  write_file_text(bbs.home + "/league.cfg", cfg);
}

namespace {

// Opens the home anew for each command and turns a fault in it into an exception, so a test can
// tell it from a nonzero status.
template <typename Command>
int run(const RigBbs& bbs, const platform::Disk& disk, std::chrono::milliseconds busy_wait,
        const std::string& name, std::string& said, Command command) {
  std::variant<LeagueHome, HomeFault> opened = open_league_home(bbs.home, disk);
  if (const HomeFault* fault = std::get_if<HomeFault>(&opened)) throw std::runtime_error(fault->what);
  LeagueHome& home = std::get<LeagueHome>(opened);
  home.busy_wait = busy_wait;
  LeagueLog log(disk, home.home);
  const int status = command(home, log);
  // Reached only when the command returns: if it throws, the caller's text stays that of the run
  // before.
  said = log.summary(name, home.inbound);
  return status;
}

}  // namespace

int LeagueRig::send(const RigBbs& bbs, std::time_t now) const {
  return run(bbs, *disk, busy_wait, "send", said,
             [now](const LeagueHome& home, LeagueLog& log) { return send_scores(home, log, now); });
}

int LeagueRig::toss(const RigBbs& bbs, std::time_t now) const {
  return run(bbs, *disk, busy_wait, "toss", said,
             [now](const LeagueHome& home, LeagueLog& log) { return toss_inbound(home, log, now); });
}

// Each line is a path, with "^" in front when the file is to go after sending:
// "^/a/out/00010065.DLS" is copied as 00010065.DLS and then removed.
std::vector<std::string> LeagueRig::deliver(const RigBbs& from, const RigBbs& to) const {
  const BsoPaths paths = bso_paths(from.outbound, from.address.zone, to.address);
  std::vector<std::string> carried;
  std::istringstream flo(read_file_text(paths.flo));
  for (std::string line; std::getline(flo, line);) {
    // Flow lines end in CR LF and getline strips only the LF; a CR left on would become part of
    // the path.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const bool remove = line.front() == '^';
    const std::string path = remove ? line.substr(1) : line;
    const std::string name = path.substr(path.find_last_of('/') + 1);
    std::filesystem::copy_file(path, to.inbound + "/" + name,
                               std::filesystem::copy_options::overwrite_existing);
    if (remove) std::filesystem::remove(path);
    carried.push_back(name);
  }
  // Removed last, so a copy that throws leaves the flow file standing.
  std::filesystem::remove(paths.flo);
  return carried;
}

}  // namespace league
