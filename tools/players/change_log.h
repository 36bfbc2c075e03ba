// What the tool changed, one line each in the visit log DICEY.LOG of the home beside
// the visits' lines: "MM-DD-YYYY HH:MM:SS dicey-players: " and what was done, for whom,
// with the wallet before and after. Each line is appended whole under the lock the
// door's nodes take on the log, as the door appends its own, so lines never mix or tear.
#pragma once

#include <string>
#include <string_view>

#include "platform/files/disk.h"
#include "platform/os/clock.h"

namespace players {

// The line for `text` at `date` and `seconds` since midnight, without its line end;
// a control code in it (a name's bytes) shows as "?", as in the visits' lines.
std::string change_line(std::string_view text, const platform::Date& date, double seconds);

class ChangeLog {
 public:
  // `log_path` is the resolved DICEY.LOG of the home; run by root, a log the tool
  // makes goes to the owner of `owner_of` (the player file), so the door can append.
  // Appends on `disk`, which must outlive it.
  ChangeLog(const platform::Disk& disk, std::string log_path, std::string owner_of)
      : path_(std::move(log_path)), owner_of_(std::move(owner_of)), disk_(&disk) {}
  // Appends the line for `text` now; a log that cannot be written is said on stderr
  // and leaves the change as it is made.
  void write(std::string_view text) const;

 private:
  std::string path_;
  std::string owner_of_;
  const platform::Disk* disk_;
};

}  // namespace players
