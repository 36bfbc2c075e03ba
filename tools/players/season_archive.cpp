// Each copy is written and flushed before the season changes a record, so a crash or
// a full disk midway leaves the old season whole in the player file itself.
#include "tools/players/season_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "accounts/player_admin.h"
#include "platform/os/failure.h"
#include "platform/os/fd_io.h"

namespace players {
namespace {

constexpr std::size_t copy_block = 1 << 20;

std::string two(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// A folder's entries reach the disk only through the folder itself, which a disk's
// calls leave to the system.
void sync_folder(const std::string& dir) {
  const platform::UniqueFd fd = platform::open_fd(dir, O_RDONLY | O_DIRECTORY, dir);
  if (::fsync(fd.get()) != 0) platform::throw_errno(errno, dir);
}

// Root's copies go to the door's user, who keeps the archive as the door's own files;
// owners are the machine's, not a disk's.
void give_to_owner_of(const std::string& path, const std::string& owner_of) {
  struct stat owner {};
  if (::geteuid() != 0 || ::stat(owner_of.c_str(), &owner) != 0) return;
  if (::lchown(path.c_str(), owner.st_uid, owner.st_gid) != 0) {
    throw platform::RuntimeFailure(platform::failure_permission,
                                   "chown " + path + ": " + std::strerror(errno));
  }
}

}  // namespace

SeasonArchive::SeasonArchive(const platform::Disk& disk, std::string dir, const platform::Date& today)
    : disk_(&disk), dir_(std::move(dir)) {
  const std::optional<platform::DiskEntry> entry = disk_->stat(dir_);
  if (!entry || !entry->folder) throw accounts::AdminRefusal("no archive folder at " + dir_);
  // Whether this user may write there is the kernel's to say (groups, ACLs, a mount
  // read only), not what the folder's entry shows.
  if (::access(dir_.c_str(), W_OK | X_OK) != 0) {
    throw accounts::AdminRefusal("the archive folder " + dir_ + " cannot be written by this user");
  }
  // The log and the sysop read the folder later, from anywhere.
  if (char* real = ::realpath(dir_.c_str(), nullptr)) {
    dir_ = real;
    std::free(real);
  }
  day_ = std::to_string(today.year) + "-" + two(today.month) + "-" + two(today.day);
}

std::string SeasonArchive::folder_named(int n) const {
  return dir_ + "/" + day_ + (n == 1 ? "" : "-" + std::to_string(n));
}

std::string SeasonArchive::next_folder() const {
  int n = 1;
  while (disk_->stat(folder_named(n))) ++n;
  return folder_named(n);
}

std::vector<KeptFile> SeasonArchive::existing(const std::vector<KeptFile>& others) const {
  std::vector<KeptFile> found;
  for (const KeptFile& file : others) {
    const std::optional<platform::DiskEntry> entry = disk_->stat(file.path);
    if (entry && entry->regular) found.push_back(file);
  }
  return found;
}

void SeasonArchive::copy_into(const std::string& to, const FileReader& read) const {
  const std::unique_ptr<platform::NewContents> out = disk_->replace(to, platform::Flush::to_disk);
  std::vector<char> block(copy_block);
  for (std::uint64_t offset = 0;;) {
    const std::size_t got = read(offset, block);
    out->write(std::string_view(block.data(), got));
    offset += got;
    if (got < block.size()) break;
  }
  out->commit();
}

std::string SeasonArchive::keep(const std::string& players_name, const FileReader& read,
                                const std::vector<KeptFile>& others, const std::string& owner_of) const {
  // Making it picks the name: another season started at the same moment takes the next.
  std::string folder;
  for (int n = 1;; ++n) {
    folder = folder_named(n);
    try {
      disk_->make_dir(folder);
      break;
    } catch (const platform::RuntimeFailure&) {
      if (!disk_->stat(folder)) throw;
    }
  }
  std::vector<std::string> made;
  try {
    const std::string players = folder + "/" + players_name;
    made.push_back(players);
    copy_into(players, read);
    for (const KeptFile& file : existing(others)) {
      // Screens and standings: small enough to copy in one read.
      const std::string bytes = disk_->read(file.path, std::numeric_limits<std::size_t>::max(), file.path);
      const std::string to = folder + "/" + file.name;
      made.push_back(to);
      copy_into(to, [&](std::uint64_t offset, std::span<char> into) {
        const std::size_t from = static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes.size()));
        return bytes.copy(into.data(), into.size(), from);
      });
    }
    for (const std::string& path : made) give_to_owner_of(path, owner_of);
    give_to_owner_of(folder, owner_of);
    sync_folder(folder);
    sync_folder(dir_);
  } catch (...) {
    for (const std::string& path : made) {
      try {
        disk_->remove(path);
      } catch (const std::exception&) {
        // Never made, or gone already.
      }
    }
    // A disk removes files only; the folder is empty by now.
    ::rmdir(folder.c_str());
    throw;
  }
  return folder;
}

}  // namespace players
