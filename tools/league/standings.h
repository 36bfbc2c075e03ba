// The league's standings from what the hub holds: every BBS's players merged, richest
// first, the first max_players kept, and each BBS's total; and the two views a member
// shows, league.scr in the manner of hicard.scr and league.json. All pure.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/league/league_file.h"

namespace league {

// One BBS as the hub knows it: its name from the hub's own configuration, and the
// players of its last score file.
struct HeldScores {
  FtnAddress address;
  std::string bbs;
  std::vector<PlayerLine> players;
  std::optional<LongestHand> longest;
};

// Equal wallets keep the order the BBSes are given in, then their files' order. The
// league's longest hand is the longest of the BBSes', the first given of equal ones.
LeagueFile merge_standings(const std::string& league, const FtnAddress& hub, const std::string& made,
                           std::span<const HeldScores> held);

// The bulletin: two one-blank lines, the league's name, 40 dashes, a row per player
// ("  1 - " name "$" wallet, then the BBS), then the BBSes' totals the same way. The
// names carry no display codes of a BBS host: "@", "|" and "%" show as "?". When the
// standings carry the league's longest hand, it follows under its own heading.
std::string league_screen(const LeagueFile& standings);

// A JSON array of the players, richest first: rank, name, bbs, address, wallet, date.
// Only the players: readers take the file for the array it has always been.
std::string league_json(const LeagueFile& standings);

}  // namespace league
