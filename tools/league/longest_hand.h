// This BBS's longest hand for its score file, from the table's history in the home.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "tools/league/league_file.h"
#include "tools/league/league_log.h"

namespace league {

// The longest hand DICEY.DB holds (the first thrown of equal ones), when dicey.ini has
// the history recorded and the database holds a hand; nothing otherwise. A settings
// file or database that cannot be read is said as a warning, and the scores go without.
std::optional<LongestHand> table_longest_hand(const std::string& home, LeagueLog& log, std::time_t now);

}  // namespace league
