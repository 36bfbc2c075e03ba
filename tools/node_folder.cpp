// Every step works on descriptors: the folder is opened once, without following a link,
// and its files are reached only through it.
#include "tools/node_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/screen/console_protocol.h"

namespace bridge {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void refuse(const fs::path& path, const std::string& why) {
  throw std::runtime_error(path.string() + ": " + why);
}

std::string failed(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

bool node_in_use(const fs::path& path) {
  const platform::UniqueFd fd(
      ::open((path / node_lock).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return false;
  if (::flock(fd.get(), LOCK_SH | LOCK_NB) == 0) return false;
  return errno == EWOULDBLOCK;
}

std::string node_in_use_message(int node, const fs::path& path) {
  return "node " + std::to_string(node) + " is in use: another visit runs in " + path.string() +
         "; give this one another --node";
}

NodeFolder::NodeFolder(const fs::path& home, const std::string& name, int node) : path_(home / name) {
  // Each try that fails met a visit ending on the node just then.
  for (int tries = 0; tries < 3; ++tries) {
    bool made = false;
    try {
      if (open(home, name, node, made)) return;
    } catch (...) {
      // Empty unless another launch holds it; that one then makes it again.
      if (made) ::rmdir(path_.c_str());
      throw;
    }
    lock_.reset();
    fd_.reset();
  }
  throw std::runtime_error(node_in_use_message(node, path_));
}

// Whoever made the folder (this launch, one that lost a race for it, one that was
// killed), it goes with the visit: the plain service leaves nothing per connection.
NodeFolder::~NodeFolder() {
  for (const char* name : node_files) ::unlinkat(fd_.get(), name, 0);
  // A door that was killed leaves its console socket behind.
  struct stat st {};
  const char* socket_name = platform::console::socket_file_name;
  if (::fstatat(fd_.get(), socket_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(st.st_mode))
    ::unlinkat(fd_.get(), socket_name, 0);
  ::unlinkat(fd_.get(), node_lock, 0);
  lock_.reset();  // the lock is let go only once its file is gone
  // Fails, and leaves the folder, when a sysop put something else in it.
  ::rmdir(path_.c_str());
}

bool NodeFolder::open(const fs::path& home, const std::string& name, int node, bool& made) {
  const platform::UniqueFd home_fd(::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!home_fd) refuse(home, failed("cannot open it"));
  if (::mkdirat(home_fd.get(), name.c_str(), 0700) == 0) {
    made = true;
  } else if (errno != EEXIST) {
    refuse(path_, failed("cannot make it"));
  }
  fd_.reset(::openat(home_fd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd_) {
    if (errno == ENOENT) return false;
    if (errno == ELOOP || errno == ENOTDIR)
      refuse(path_, "a symbolic link or no folder, and the launcher follows none there: remove it");
    refuse(path_, failed("cannot open it"));
  }
  struct stat st {};
  if (::fstat(fd_.get(), &st) != 0 || st.st_uid != ::geteuid()) refuse(path_, "belongs to another user");
  // The node's console socket will live here: only the door's own user may enter.
  if (::fchmod(fd_.get(), 0700) != 0) refuse(path_, failed("cannot set mode 0700"));

  lock_.reset(::openat(fd_.get(), node_lock, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!lock_) {
    if (errno == ENOENT) return false;  // the folder itself is gone
    refuse(path_, failed("cannot open its lock"));
  }
  if (::flock(lock_.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) throw std::runtime_error(node_in_use_message(node, path_));
    refuse(path_, failed("cannot lock it"));
  }
  // A visit that ended just now removed the lock file this one had opened, or the folder.
  struct stat held {};
  struct stat named {};
  if (::fstat(lock_.get(), &held) != 0 || ::fstatat(fd_.get(), node_lock, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      held.st_ino != named.st_ino || held.st_dev != named.st_dev)
    return false;
  struct stat folder {};
  if (::fstat(fd_.get(), &held) != 0 ||
      ::fstatat(home_fd.get(), name.c_str(), &folder, AT_SYMLINK_NOFOLLOW) != 0 ||
      held.st_ino != folder.st_ino || held.st_dev != folder.st_dev)
    return false;
  return true;
}

}  // namespace bridge
