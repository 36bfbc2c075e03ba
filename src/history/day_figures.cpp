// The day's figures from the visits table alone. Start and end times are the door's
// own local readings, so their difference is the time at the table (but for the hour a
// clock change puts in or takes out).
#include "history/day_figures.h"

#include "history/database.h"

namespace history {
namespace {

// Another node's write holds a reader in WAL mode only while the file is checkpointed.
constexpr int busy_ms = 250;

}  // namespace

DayFigures day_figures(const std::string& path, const std::string& player, const std::string& day) {
  Database db(path, busy_ms);
  Statement read(db.handle(),
                 "SELECT count(*),"
                 " coalesce(sum(max(0, strftime('%s', ended) - strftime('%s', started))), 0),"
                 " (SELECT wallet_start FROM visits WHERE player = ?1 AND substr(started, 1, 10) = ?2"
                 "  ORDER BY started, id LIMIT 1)"
                 " FROM visits WHERE player = ?1 AND substr(started, 1, 10) = ?2");
  read.bind(1, player).bind(2, day);
  read.step();
  DayFigures figures;
  figures.visits = static_cast<int>(read.integer(0));
  figures.seconds = read.real(1);
  if (!read.is_null(2)) figures.first_wallet = static_cast<float>(read.real(2));
  return figures;
}

}  // namespace history
