// Reading the longest hand from the door's history.
#include "tools/league/longest_hand.h"

#include <sys/stat.h>

#include <exception>
#include <variant>

#include "door/door_settings.h"
#include "history/database.h"
#include "platform/files/files.h"
#include "tools/league/league_text.h"

namespace league {

std::optional<LongestHand> table_longest_hand(const std::string& home, LeagueLog& log, std::time_t now) {
  const platform::FileSystem files(home);
  const auto settings = door::load_door_settings(files.resolve(door::settings_file));
  if (const std::string* fault = std::get_if<std::string>(&settings)) {
    log.warn("the longest hand is not sent: " + *fault, now);
    return std::nullopt;
  }
  if (!std::get<door::DoorSettings>(settings).record_history) return std::nullopt;
  const std::string path = files.resolve(history::database_file);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;  // no visit recorded yet
  try {
    history::Database db(path, 5000, false);
    // A hand is its visit's throws of one hand number, as the sysop's figures count it.
    history::Statement longest(db.handle(),
                               "SELECT v.player, count(*) FROM throws t JOIN visits v ON v.id = t.visit"
                               " GROUP BY t.visit, t.hand ORDER BY 2 DESC, t.visit, t.hand LIMIT 1");
    if (!longest.step()) return std::nullopt;
    // The name as a league file carries one: no control codes, within its bytes.
    std::string name = cleaned(longest.text(0));
    if (name.size() > max_name_bytes) name = cleaned(name.substr(0, max_name_bytes));
    const std::int64_t rolls = longest.integer(1);
    if (name.empty() || rolls <= 0 || rolls > max_rolls) return std::nullopt;
    return LongestHand{static_cast<long>(rolls), name, {}};
  } catch (const std::exception& e) {
    log.warn("the longest hand is not sent: " + path + ": " + e.what(), now);
    return std::nullopt;
  }
}

}  // namespace league
