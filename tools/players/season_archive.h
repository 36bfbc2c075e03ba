// The last season kept before a new one starts: a folder under the sysop's archive
// folder named by the day (YYYY-MM-DD, then YYYY-MM-DD-2 and on for a second season
// that day), holding a copy of the player file, hicard.scr and the league's standings
// as they stood. A folder once named is never written over, and a copy that fails
// leaves no folder behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/files/disk.h"
#include "platform/os/clock.h"

namespace players {

struct KeptFile {
  std::string path;  // where it is now; left out when there is no file there
  std::string name;  // its name in the season's folder
};

class SeasonArchive {
 public:
  using FileReader = std::function<std::size_t(std::uint64_t offset, std::span<char> into)>;

  // Refused (accounts::AdminRefusal) when `dir` is no folder this user may write.
  // Works on `disk`, which must outlive it.
  SeasonArchive(const platform::Disk& disk, std::string dir, const platform::Date& today);

  // The folder the season would go to now.
  std::string next_folder() const;

  // Makes the folder, copies the player file through `read` as `players_name` and
  // every file of `others` that exists, each flushed to the disk, and returns the
  // folder. Run by root, all of it goes to `owner_of`'s owner. Throws on a failure,
  // having removed what it made.
  std::string keep(const std::string& players_name, const FileReader& read,
                   const std::vector<KeptFile>& others, const std::string& owner_of) const;

  // Those of `others` that exist, as keep would copy them.
  std::vector<KeptFile> existing(const std::vector<KeptFile>& others) const;

 private:
  std::string folder_named(int n) const;
  void copy_into(const std::string& to, const FileReader& read) const;

  const platform::Disk* disk_;
  std::string dir_;
  std::string day_;
};

}  // namespace players
