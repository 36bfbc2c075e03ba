// A player's day so far in DICEY.DB: the visits started on it, their minutes at the
// table and the wallet the first of them began with. A visit counts to the day it
// started on; one that never ended (its door killed outright) counts no minutes.
#pragma once

#include <optional>
#include <string>

namespace history {

struct DayFigures {
  int visits = 0;
  double seconds = 0;                 // at the table, in the visits that ended
  std::optional<float> first_wallet;  // none before the day's first visit
};

// `day` is "YYYY-MM-DD", as the visits' start times begin. Throws DatabaseError when
// the file cannot be opened or read.
DayFigures day_figures(const std::string& path, const std::string& player, const std::string& day);

}  // namespace history
