// Keeping refused files aside, and letting the oldest go.
#include "tools/league/refused_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/os/unique_fd.h"
#include "tools/league/league_io.h"

namespace league {
namespace {

// Reads errno for the reason, so nothing that may change errno can come between the failed call
// and this one.
[[noreturn]] void fail(const std::string& what, const std::string& path) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

}  // namespace

std::string keep_refused(const std::string& folder, const std::string& name, std::string_view bytes) {
  make_folders(folder);
  for (int n = 0;; ++n) {
    const std::string path = folder + "/" + name + (n == 0 ? "" : "." + std::to_string(n));
    // O_EXCL tests for the name and creates the file in one step, so a file already kept is never
    // overwritten. With "a" and "a.1" taken, the third try makes "a.2".
    platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd && errno == EEXIST) continue;
    if (!fd) fail("cannot create", path);
    // A write may take fewer bytes than asked, so each pass goes on from `done`. Empty `bytes`
    // leave an empty file.
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n_written = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
      if (n_written < 0 && errno == EINTR) continue;
      if (n_written < 0) {
        // The unlink that drops the partial file may itself set errno, so the write's error is
        // held for the message.
        const int err = errno;
        ::unlink(path.c_str());
        errno = err;
        fail("cannot write", path);
      }
      done += static_cast<std::size_t>(n_written);
    }
    return path;
  }
}

void prune_refused(const std::string& folder, std::size_t keep) {
  struct Entry {
    struct timespec came;
    std::string name;
  };
  std::vector<Entry> entries;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    if (errno == ENOENT) return;
    fail("cannot read the folder", folder);
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat info {};
    // lstat judges a symbolic link itself, not its target. Folders are neither counted nor
    // removed.
    if (name == "." || name == ".." || ::lstat((folder + "/" + name).c_str(), &info) != 0 ||
        S_ISDIR(info.st_mode)) {
      continue;
    }
    // The time of change: a moved file keeps the time its sender gave it, but not this.
    entries.push_back(Entry{info.st_ctim, name});
  }
  ::closedir(dir);
  if (entries.size() <= keep) return;
  // Oldest first, with the name settling equal times.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.came.tv_sec != b.came.tv_sec) return a.came.tv_sec < b.came.tv_sec;
    if (a.came.tv_nsec != b.came.tv_nsec) return a.came.tv_nsec < b.came.tv_nsec;
    return a.name < b.name;
  });
  // With 66 entries and `keep` 64, only indexes 0 and 1 go.
  for (std::size_t i = 0; i + keep < entries.size(); ++i) {
    const std::string path = folder + "/" + entries[i].name;
    // An entry already gone counts as removed.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail("cannot remove", path);
  }
}

}  // namespace league
