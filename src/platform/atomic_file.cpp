// The temporary name carries the process id and a counter, and is created
// exclusively, so nodes writing the same file at once never share a temporary file;
// the last rename wins. Created with mode 0666 so the umask decides, as for any file.
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>

#include "platform/failure.h"

namespace platform {
namespace {

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string temp_name(const std::string& path, unsigned attempt) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return dir + "." + base + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".tmp";
}

}  // namespace

AtomicFile::AtomicFile(const std::string& path) : path_(path) {
  if (path.empty()) throw RuntimeFailure(failure_bad_file_name, "empty file name");
  // A stale name can be left by a process that died with this pid; try the next one.
  for (unsigned attempt = 0;; ++attempt) {
    temp_path_ = temp_name(path, attempt);
    fd_ = ::open(temp_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) return;
    if (errno == EINTR || (errno == EEXIST && attempt < 100)) continue;
    throw_errno(errno, "create " + path);
  }
}

AtomicFile::~AtomicFile() {
  discard();
}

void AtomicFile::discard() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(temp_path_.c_str());
  fd_ = -1;
}

void AtomicFile::write(std::string_view bytes) {
  assert(fd_ >= 0);
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_errno(errno, "write " + path_);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void AtomicFile::commit() {
  assert(fd_ >= 0);
  // Without the flush a crash soon after the rename could leave an empty file
  // under the old name on some file systems.
  if (::fsync(fd_) != 0) throw_errno(errno, "write " + path_);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) {  // after EINTR the descriptor is closed all the same
    const int err = errno;
    ::unlink(temp_path_.c_str());
    throw_errno(err, "write " + path_);
  }
  if (::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp_path_.c_str());
    throw_errno(err, "replace " + path_);
  }
  // Makes the rename itself durable; the new file is in place either way.
  const int dir = ::open(directory_of(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace platform
