// A league's home, the door's home folder: league.cfg read from it, and every place
// the tool writes, all inside it or the outbound. The tool's own files live in
// league/: the score and standings files waiting in the outbound (out/), the last
// file of every BBS the hub holds (members/), the standings held (STANDING.DLT), and
// refused files moved aside (bad/).
#pragma once

#include <chrono>
#include <string>
#include <variant>

#include "platform/files/disk.h"
#include "tools/league/league_config.h"

namespace league {

struct LeagueHome {
  const platform::Disk* disk = nullptr;  // what the run writes its files through; never null once opened
  std::string home;                      // absolute, as the outbound's flow files name what they send
  LeagueConfig config;
  std::string outbound;
  std::string inbound;
  std::string insecure;  // the mailer's insecure inbound, looked into only; empty when not named
  std::string players;   // the door's player file
  // How long a run waits for the mailer's busy flag of one node to go.
  std::chrono::milliseconds busy_wait = std::chrono::minutes(1);

  std::string file(const std::string& name) const { return home + "/" + name; }
  std::string league_dir() const { return home + "/league"; }
  std::string bad_dir() const { return league_dir() + "/bad"; }
  std::string held_scores(const FtnAddress& bbs) const;
  std::string held_standings() const { return league_dir() + "/STANDING.DLT"; }
  // The folder of files waiting to be sent to `peer`: one per peer, as every copy in
  // the outbound is removed once sent.
  std::string out_dir(const FtnAddress& peer) const;
};

// What keeps a folder from being a league's home, worded with the file and the line.
struct HomeFault {
  std::string what;
  std::string log_home;  // the home whose visit log hears of it; empty without a league.cfg
};

// The home in `dir`, whose files are then written through `disk` (which must outlive it).
std::variant<LeagueHome, HomeFault> open_league_home(const std::string& dir, const platform::Disk& disk);

}  // namespace league
