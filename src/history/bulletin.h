// stats.scr, the bulletin beside hicard.scr: the table's longest hands and its top
// shooters from DICEY.DB, rebuilt whole at the end of every visit the history kept.
#pragma once

#include <string>

#include "history/database.h"

namespace history {

inline constexpr const char* stats_bulletin_file = "stats.scr";

// The bulletin's text, CR LF lines as hicard.scr's.
std::string stats_bulletin(Database& db);

}  // namespace history
