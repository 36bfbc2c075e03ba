// Whole-file fcntl locks. Open file description locks are preferred: they belong to
// the descriptor rather than the process, so two opens of one file in one process
// exclude each other and closing an unrelated descriptor does not drop the lock.
// Kernels without them get classic per-process locks, which nodes still honour.
#include "platform/files/file_lock.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/os/clock.h"
#include "platform/os/failure.h"

namespace platform {
namespace {

// Outcome of one try: granted, held by someone else, or an error to report.
enum class Try { granted, busy, failed };

Try try_lock(int fd, short type, bool& per_description, int& err) {
  for (;;) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;  // to the end of the file, however far it grows
    int cmd = F_SETLK;
#ifdef F_OFD_SETLK
    if (per_description) cmd = F_OFD_SETLK;
#else
    per_description = false;
#endif
    if (::fcntl(fd, cmd, &fl) == 0) return Try::granted;
    err = errno;
    if (err == EINTR) continue;
    if (err == EINVAL && per_description) {  // a kernel older than 3.15
      per_description = false;
      continue;
    }
    return err == EAGAIN || err == EACCES ? Try::busy : Try::failed;
  }
}

// Short against a node's hold of the lock (one search of the file), long enough
// that a crowd of waiting nodes costs next to nothing.
constexpr std::chrono::milliseconds retry_pause{5};

}  // namespace

FileLock::FileLock(int fd, LockKind kind, LockWait wait, const std::string& name) {
  const short type = kind == LockKind::exclusive ? F_WRLCK : F_RDLCK;
  const auto deadline = std::chrono::steady_clock::now() + wait.limit;
  for (;;) {
    int err = 0;
    switch (try_lock(fd, type, per_description_, err)) {
      case Try::granted:
        fd_ = fd;
        return;
      case Try::failed:
        throw_errno(err, "lock " + name);
      case Try::busy:
        break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) throw RuntimeFailure(failure_permission, name + ": file locked");
    // One short pause for every waiter, old or new: a pause that grew with the wait
    // would hand the lock to newcomers and leave the longest waiter to run out.
    sleep_for(std::min(retry_pause, std::chrono::ceil<std::chrono::milliseconds>(deadline - now)));
  }
}

FileLock::~FileLock() {
  release();
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), per_description_(other.per_description_) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    per_description_ = other.per_description_;
  }
  return *this;
}

void FileLock::release() {
  if (fd_ < 0) return;
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  int cmd = F_SETLK;
#ifdef F_OFD_SETLK
  if (per_description_) cmd = F_OFD_SETLK;
#endif
  // Unlocking a lock we hold cannot fail short of a broken descriptor, and closing
  // the descriptor drops the lock in any case.
  while (::fcntl(fd_, cmd, &fl) != 0 && errno == EINTR) {
  }
  fd_ = -1;
}

}  // namespace platform
