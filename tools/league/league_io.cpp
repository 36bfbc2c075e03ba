// File operations for the league.
#include "tools/league/league_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>

#include "platform/os/unique_fd.h"

namespace league {
namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// A mailer that finds a name taken in its inbound files the newcomer as NAME.EXT.1,
// NAME.EXT.2, ...; those are league files all the same.
std::string without_copy_number(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot + 1 == name.size()) return name;
  for (std::size_t i = dot + 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return name;
  }
  return name.substr(0, dot);
}

bool ends_with_extension(const std::string& whole_name, const std::string& extension) {
  const std::string name = without_copy_number(whole_name);
  if (name.size() <= extension.size() + 1) return false;
  const std::size_t dot = name.size() - extension.size() - 1;
  if (name[dot] != '.') return false;
  for (std::size_t i = 0; i < extension.size(); ++i) {
    char c = name[dot + 1 + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    char e = extension[i];
    if (e >= 'a' && e <= 'z') e = static_cast<char>(e - 'a' + 'A');
    if (c != e) return false;
  }
  return true;
}

// A run writes and renames a temporary file within a second; as the platform's files,
// one of a pid that is gone is stale after a minute (a run on another machine sharing
// the outbound may use the same pid), any one after an hour.
constexpr std::time_t stale_when_dead_seconds = 60;
constexpr std::time_t stale_anyway_seconds = 3600;

}  // namespace

// The pid, so nodes never share it.
std::string temp_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + "." + std::to_string(::getpid()) + ".tmp";
}

void remove_stale_temps(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = path.substr(0, slash + 1);
  const std::string prefix = "." + path.substr(slash + 1) + ".";
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::time_t now = std::time(nullptr);
  // Best effort: a run of another home sharing the outbound may sweep the same names.
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix) || !name.ends_with(".tmp")) continue;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    pid_t pid = 0;
    const auto [end, fault] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (fault != std::errc{} || end != digits.data() + digits.size() || pid <= 0) continue;
    struct stat info {};
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
      continue;
    }
    const std::time_t age = now - info.st_mtime;
    const bool gone = ::kill(pid, 0) != 0 && errno == ESRCH;
    if (age > stale_anyway_seconds || (age > stale_when_dead_seconds && gone)) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

bool read_small_file(const std::string& path, std::size_t limit, std::string& bytes) {
  // O_NONBLOCK, so a FIFO planted under a league file's name cannot hold the tool.
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return false;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return false;
  if (!S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return false;
  }
  // Sized by what the file holds, grown should it grow meanwhile, up to the limit's byte.
  const std::size_t cap = limit + 1;
  bytes.assign(std::min(cap, static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) + 1), '\0');
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (bytes.size() == cap) break;
      bytes.resize(std::min(cap, bytes.size() * 2));
    }
    const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return true;
}

void make_folders(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return;
    errno = ENOTDIR;
    fail("cannot make the folder", path);
  }
  const std::size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) make_folders(path.substr(0, slash));
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) fail("cannot make the folder", path);
}

void replace_file(const platform::Disk& disk, const std::string& path, const std::string& bytes) {
  const std::unique_ptr<platform::NewContents> file = disk.replace(path);
  file->write(bytes);
  file->commit();
}

void replace_league_file(const platform::Disk& disk, const std::string& path, const std::string& bytes) {
  // The names a link of ours leaves when a run is killed go as well.
  remove_stale_temps(path);
  const std::unique_ptr<platform::NewContents> file = disk.replace(path, platform::Flush::by_the_system);
  file->write(bytes);
  file->commit();
}

void link_league_file(const platform::Disk& disk, const std::string& held, const std::string& path,
                      const std::string& bytes) {
  remove_stale_temps(path);
  const std::string temp = temp_name(path);
  int linked = ::link(held.c_str(), temp.c_str());
  // One left by a run of this pid that was killed: no one else writes under the name.
  if (linked != 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0)
    linked = ::link(held.c_str(), temp.c_str());
  if (linked != 0) {
    if (errno != EPERM && errno != EXDEV && errno != ENOTSUP && errno != EMLINK) fail("cannot link", temp);
    // A file system without links, or the home split over two: a copy does as well.
    replace_league_file(disk, path, bytes);
    return;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    errno = err;
    fail("cannot replace", path);
  }
}

void move_league_file(const platform::Disk& disk, const std::string& from, const std::string& path,
                      const std::string& bytes) {
  if (::rename(from.c_str(), path.c_str()) == 0) return;
  if (errno != EXDEV) fail("cannot move", from);
  replace_league_file(disk, path, bytes);
  if (::unlink(from.c_str()) != 0 && errno != ENOENT) fail("cannot remove", from);
}

std::string move_into(const platform::Disk& disk, const std::string& from, const std::string& folder) {
  make_folders(folder);
  const std::string name = from.substr(from.find_last_of('/') + 1);
  for (int n = 0;; ++n) {
    const std::string to = folder + "/" + name + (n == 0 ? "" : "." + std::to_string(n));
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) continue;
    if (::rename(from.c_str(), to.c_str()) == 0) return to;
    if (errno != EXDEV) fail("cannot move aside", from);
    // Another file system: copy what the file holds, then let the original go.
    std::string bytes;
    if (!read_small_file(from, 64 * 1024 * 1024, bytes)) fail("cannot read", from);
    replace_file(disk, to, bytes);
    if (::unlink(from.c_str()) != 0) fail("cannot remove", from);
    return to;
  }
}

std::vector<std::string> files_with_extension(const std::string& folder, const std::string& extension) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) fail("cannot read the folder", folder);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!ends_with_extension(name, extension)) continue;
    struct stat info {};
    if (::lstat((folder + "/" + name).c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace league
