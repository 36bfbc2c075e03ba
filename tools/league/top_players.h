// This BBS's richest players, read from the door's player file under the lock the
// door's nodes take, for the score file.
#pragma once

#include <string>
#include <vector>

#include "tools/league/league_file.h"

namespace league {

// At most max_players, richest first, equal wallets in file order; names and dates
// cleaned, players without a name or a positive wallet left out. A missing file
// has no players.
std::vector<PlayerLine> top_players(const std::string& player_file);

}  // namespace league
