// The visits' lines carry the same date and time first, so a sysop reads one log in
// order and a script tells the tool's lines by the word after the time.
#include "tools/players/change_log.h"

#include <exception>
#include <iostream>

#include "platform/files/file_name.h"
#include "platform/files/files.h"
#include "tools/players/shown_text.h"

namespace players {

std::string change_line(std::string_view text, const platform::Date& date, double seconds) {
  std::string line = platform::date_text(date) + " " + platform::time_text(seconds) + " dicey-players: ";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    line += byte < 32 || byte == 127 ? '?' : c;
  }
  return line;
}

void ChangeLog::write(std::string_view text) const {
  platform::SystemClock clock;
  const platform::Date today = clock.today();
  const double now = clock.seconds_since_midnight();
  try {
    const platform::PathParts parts = platform::split_path(path_);
    platform::FileSystem(parts.dir).append_line(parts.base, change_line(text, today, now));
  } catch (const std::exception& e) {
    std::cerr << "dicey-players: the change is made, but not logged in " << typed_text(path_) << ": "
              << typed_text(e.what()) << "\n";
  }
}

}  // namespace players
