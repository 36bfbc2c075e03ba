// File operations for the league.
#include "tools/league/league_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/files/atomic_file.h"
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

}  // namespace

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
  bytes.assign(limit + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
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
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) fail("cannot make the folder", path);
}

void replace_file(const std::string& path, const std::string& bytes) {
  platform::AtomicFile file(path);
  file.write(bytes);
  file.commit();
}

std::string move_into(const std::string& from, const std::string& folder) {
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
    replace_file(to, bytes);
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
    if (::lstat((folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace league
