// A league of BBSes in one scratch folder for the tests: each BBS a home with its
// league.cfg, its player file, its mailer's inbound and outbound, and a stand-in for
// the mailer that carries what a flow file sends into the peer's inbound.
#pragma once

#include <chrono>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/disk.h"
#include "support/temp_dir.h"
#include "tools/league/ftn_address.h"

namespace league {

struct RigBbs {
  std::string name;
  FtnAddress address;
  std::string home, inbound, outbound;
};

class LeagueRig {
 public:
  // A hub at 21:1/100 and members at 21:1/101, 21:1/102, ... named as given.
  explicit LeagueRig(const std::vector<std::string>& member_names);

  const RigBbs& hub() const { return bbses_.front(); }
  const RigBbs& member(std::size_t i) const { return bbses_.at(i + 1); }
  const std::string& root() const { return dir_.path(); }

  // Gives member i the key keys[i] (none where it is empty), shared with the hub.
  void share_keys(const std::vector<std::string>& keys) const;

  void write_players(const RigBbs& bbs, const std::vector<std::pair<std::string, float>>& players) const;
  // The door's history at `bbs` recorded or not in its dicey.ini, and in its DICEY.DB a
  // visit of `player` whose one hand ran `rolls` throws.
  void record_hand(const RigBbs& bbs, bool record, const std::string& player, int rolls) const;
  // longest_hand = on in the league.cfg of `bbs`.
  void switch_longest_on(const RigBbs& bbs) const;
  // How long send and toss wait for a mailer's busy flag; none unless a test says so.
  std::chrono::milliseconds busy_wait{0};
  // The disk send and toss write through: the machine's, or one a test lays faults on.
  const platform::Disk* disk = &platform::real_disk();

  // The tool's commands as the program runs them, at `now`; the exit status, and the
  // line the run ended with in `said`.
  mutable std::string said;
  int send(const RigBbs& bbs, std::time_t now) const;
  int toss(const RigBbs& bbs, std::time_t now) const;
  // What the mailer does in a session from `from` to `to`: every file the flow file
  // names goes to `to`'s inbound, and "^" files leave `from`. The names carried.
  std::vector<std::string> deliver(const RigBbs& from, const RigBbs& to) const;

 private:
  fakes::TempDir dir_;
  std::vector<RigBbs> bbses_;
};

std::string read_file_text(const std::string& path);
void write_file_text(const std::string& path, const std::string& bytes);
// The names in `folder`, sorted; none when it does not exist.
std::vector<std::string> names_in(const std::string& folder);

}  // namespace league
