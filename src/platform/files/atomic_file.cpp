// The new contents go to an unnamed file (O_TMPFILE) where the file system allows it:
// a writer killed before the commit leaves nothing. At the commit it gets a temporary
// name for the moment of the rename. Elsewhere the temporary name is made at once; a
// writer killed then leaves it behind, and the next writer sweeps it away. Temporary
// names carry the process id and a counter and are created exclusively, so nodes
// never share one; the last rename wins. Created with mode 0666, so the umask decides.
#include "platform/files/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <span>

#include "platform/files/file_name.h"
#include "platform/os/failure.h"
#include "platform/os/fd_io.h"
#include "platform/os/unique_dir.h"

namespace platform {
namespace {

// A temporary file is written and renamed within a second; one of a process that is
// gone is stale after this long (a node on another machine of a network file system
// may still be writing it for a moment), and any one is stale after the longer time.
constexpr std::time_t stale_when_dead_seconds = 60;
constexpr std::time_t stale_anyway_seconds = 3600;

// A writer that collides this often with stale names of its own pid gives up.
constexpr unsigned name_attempts = 100;

std::string temp_name(const std::string& path, unsigned attempt) {
  const std::string base = split_path(path).base;
  const std::string dir = path.substr(0, path.size() - base.size());  // with its slash
  return dir + "." + base + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".tmp";
}

// The pid in a temporary name of `base` (".<base>.<pid>.<n>.tmp"), or 0 for another name.
pid_t temp_owner(std::string_view entry, const std::string& base) {
  const std::string prefix = "." + base + ".";
  const std::string_view suffix = ".tmp";
  if (entry.size() <= prefix.size() + suffix.size() || !entry.starts_with(prefix) ||
      !entry.ends_with(suffix)) {
    return 0;
  }
  const std::string_view middle = entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
  const std::size_t dot = middle.find('.');
  if (dot == std::string_view::npos || dot + 1 == middle.size()) return 0;
  const std::string_view counter = middle.substr(dot + 1);
  if (counter.find_first_not_of("0123456789") != std::string_view::npos) return 0;
  pid_t pid = 0;
  const auto [end, err] = std::from_chars(middle.data(), middle.data() + dot, pid);
  if (err != std::errc() || end != middle.data() + dot || pid <= 0) return 0;
  return pid;
}

bool running_here(pid_t pid) {
  return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// An unnamed file in `dir`, or none where the kernel, the file system or a missing
// /proc (needed to give it a name) rules it out.
UniqueFd open_unnamed(const std::string& dir) {
#ifdef O_TMPFILE
  if (::access("/proc/self/fd", X_OK) != 0) return UniqueFd();
  return open_retrying(dir, O_TMPFILE | O_WRONLY);
#else
  (void)dir;
  return UniqueFd();
#endif
}

// Removes the temporary files that writers of `path` left when they were killed:
// those of processes no longer running here, and any too old to be in use.
void remove_stale_temporaries(const std::string& path) {
  const PathParts parts = split_path(path);
  const UniqueDir d = open_dir(parts.dir);
  if (!d) return;
  const std::time_t now = std::time(nullptr);
  // Best effort: another node may be sweeping the same names at the same time.
  while (const dirent* e = ::readdir(d.get())) {
    const pid_t owner = temp_owner(e->d_name, parts.base);
    if (owner == 0) continue;
    struct stat st {};
    if (::fstatat(::dirfd(d.get()), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    const std::time_t age = now - st.st_mtime;
    if (age > stale_anyway_seconds || (age > stale_when_dead_seconds && !running_here(owner))) {
      ::unlinkat(::dirfd(d.get()), e->d_name, 0);
    }
  }
}

}  // namespace

AtomicFile::AtomicFile(const std::string& path, Flush flush) : path_(path), flush_(flush) {
  check_file_name(path);
  remove_stale_temporaries(path);
  fd_ = open_unnamed(split_path(path).dir);
  if (fd_) return;
  for (unsigned attempt = 0;; ++attempt) {
    temp_path_ = temp_name(path, attempt);
    fd_.reset(::open(temp_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd_) return;
    if (errno == EINTR || (errno == EEXIST && attempt < name_attempts)) continue;
    const int err = errno;
    temp_path_.clear();
    throw_errno(err, "create " + path);
  }
}

AtomicFile::~AtomicFile() {
  discard();
}

void AtomicFile::discard() {
  fd_.reset();
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
  temp_path_.clear();
}

void AtomicFile::write(std::string_view bytes) {
  assert(fd_);
  write_all(fd_.get(), bytes, path_);
}

void AtomicFile::commit() {
  assert(fd_);
  // Without the flush a crash soon after the rename could leave an empty file
  // under the old name on some file systems.
  if (flush_ == Flush::to_disk && ::fsync(fd_.get()) != 0) {
    const int err = errno;
    discard();
    throw_errno(err, "write " + path_);
  }
  if (temp_path_.empty()) {
    // rename() needs a name to move; linkat() cannot replace an existing file.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
    for (unsigned attempt = 0;; ++attempt) {
      const std::string name = temp_name(path_, attempt);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temp_path_ = name;
        break;
      }
      if (errno == EINTR || (errno == EEXIST && attempt < name_attempts)) continue;
      const int err = errno;
      discard();
      throw_errno(err, "create " + path_);
    }
  }
  // After EINTR the descriptor is closed all the same.
  if (::close(fd_.release()) != 0 && errno != EINTR) {
    const int err = errno;
    discard();
    throw_errno(err, "write " + path_);
  }
  if (::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    const int err = errno;
    discard();
    throw_errno(err, "replace " + path_);
  }
  temp_path_.clear();
  if (flush_ == Flush::by_the_system) return;
  // Makes the rename itself durable; the new file is in place either way.
  const UniqueFd dir(::open(split_path(path_).dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) ::fsync(dir.get());
}

}  // namespace platform
