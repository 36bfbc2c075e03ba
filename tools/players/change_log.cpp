// The visits' lines carry the same date and time first, so a sysop reads one log in
// order and a script tells the tool's lines by the word after the time.
#include "tools/players/change_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <iostream>
#include <optional>

#include "platform/files/file_name.h"
#include "platform/files/files.h"
#include "platform/os/failure.h"
#include "platform/text/outside_text.h"
#include "tools/players/shown_text.h"

namespace players {

std::string change_line(std::string_view text, const platform::Date& date, double seconds) {
  return platform::date_text(date) + " " + platform::time_text(seconds) +
         " dicey-players: " + platform::marked_controls(text);
}

void ChangeLog::write(std::string_view text) const {
  platform::SystemClock clock;
  const platform::Date today = clock.today();
  const double now = clock.seconds_since_midnight();
  try {
    // A link that leads nowhere makes its file with the line.
    const std::optional<platform::DiskEntry> entry = disk_->stat(path_);
    const bool made = !entry || entry->dangling;
    const platform::PathParts parts = platform::split_path(path_);
    platform::FileSystem(*disk_, parts.dir).append_line(parts.base, change_line(text, today, now));
    // Root's new log would refuse every later line of the door's user. Owners are the
    // machine's, not a disk's.
    struct stat owner {};
    if (made && ::geteuid() == 0 && ::stat(owner_of_.c_str(), &owner) == 0 &&
        ::chown(path_.c_str(), owner.st_uid, owner.st_gid) != 0) {
      platform::throw_errno(errno, "chown " + path_);
    }
  } catch (const std::exception& e) {
    std::cerr << "dicey-players: the change is made, but the log " << typed_text(path_)
              << " failed: " << typed_text(e.what()) << "\n";
  }
}

}  // namespace players
