// Each copy is written and flushed before the season changes a record, so a crash or
// a full disk midway leaves the old season whole in the player file itself.
#include "tools/players/season_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "accounts/player_admin.h"
#include "platform/os/failure.h"
#include "platform/os/fd_io.h"

namespace players {
namespace {

constexpr std::size_t copy_block = 1 << 20;

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string two(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

void sync_fd(int fd, const std::string& what) {
  if (::fsync(fd) != 0) platform::throw_errno(errno, what);
}

void copy_into(const std::string& to, const SeasonArchive::FileReader& read) {
  const platform::UniqueFd out = platform::open_fd(to, O_WRONLY | O_CREAT | O_EXCL, to);
  std::vector<char> block(copy_block);
  for (std::uint64_t offset = 0;;) {
    const std::size_t got = read(offset, block);
    platform::write_all(out.get(), std::span<const char>(block.data(), got), to);
    offset += got;
    if (got < block.size()) break;
  }
  sync_fd(out.get(), to);
}

// Root's copies go to the door's user, who keeps the archive as the door's own files.
void give_to_owner_of(const std::string& path, const std::string& owner_of) {
  struct stat owner {};
  if (::geteuid() != 0 || ::stat(owner_of.c_str(), &owner) != 0) return;
  if (::lchown(path.c_str(), owner.st_uid, owner.st_gid) != 0) {
    throw platform::RuntimeFailure(platform::failure_permission,
                                   "chown " + path + ": " + std::strerror(errno));
  }
}

}  // namespace

SeasonArchive::SeasonArchive(std::string dir, const platform::Date& today) : dir_(std::move(dir)) {
  struct stat st {};
  if (::stat(dir_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw accounts::AdminRefusal("no archive folder at " + dir_);
  }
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
  while (exists(folder_named(n))) ++n;
  return folder_named(n);
}

std::vector<KeptFile> SeasonArchive::existing(const std::vector<KeptFile>& others) {
  std::vector<KeptFile> found;
  for (const KeptFile& file : others) {
    struct stat st {};
    if (::stat(file.path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.push_back(file);
  }
  return found;
}

std::string SeasonArchive::keep(const std::string& players_name, const FileReader& read,
                                const std::vector<KeptFile>& others, const std::string& owner_of) {
  // mkdir picks the name: another season started at the same moment takes the next.
  std::string folder;
  for (int n = 1;; ++n) {
    folder = folder_named(n);
    if (::mkdir(folder.c_str(), 0777) == 0) break;
    if (errno != EEXIST) platform::throw_errno(errno, folder);
  }
  std::vector<std::string> made;
  try {
    const std::string players = folder + "/" + players_name;
    made.push_back(players);
    copy_into(players, read);
    for (const KeptFile& file : existing(others)) {
      const platform::UniqueFd in = platform::open_file(file.path, O_RDONLY, file.path);
      const std::string to = folder + "/" + file.name;
      made.push_back(to);
      copy_into(to, [&](std::uint64_t offset, std::span<char> into) {
        return platform::read_all_at(in.get(), offset, into, file.path);
      });
    }
    for (const std::string& path : made) give_to_owner_of(path, owner_of);
    give_to_owner_of(folder, owner_of);
    const platform::UniqueFd dir = platform::open_fd(folder, O_RDONLY | O_DIRECTORY, folder);
    sync_fd(dir.get(), folder);
    const platform::UniqueFd parent = platform::open_fd(dir_, O_RDONLY | O_DIRECTORY, dir_);
    sync_fd(parent.get(), dir_);
  } catch (...) {
    for (const std::string& path : made) ::unlink(path.c_str());
    ::rmdir(folder.c_str());
    throw;
  }
  return folder;
}

}  // namespace players
