// Whole-file fcntl locks. Open file description locks are preferred: they belong to
// the descriptor rather than the process, so two opens of one file in one process
// exclude each other and closing an unrelated descriptor does not drop the lock.
// Kernels without them get classic per-process locks, which nodes still honour.
// A busy lock is waited for with the kernel's blocking request, which queues the
// node and wakes it when the lock is let go; an alarm ends the wait at the limit.
#include "platform/files/file_lock.h"

#include <fcntl.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "platform/files/lock_alarm.h"
#include "platform/os/failure.h"

namespace platform {
namespace {

// Outcome of one request: granted, held by someone else (or the wait was cut short
// by a signal), or an error to report.
enum class Try { granted, busy, failed };

Try request_lock(int fd, short type, bool wait, bool& per_description, int& err) {
  for (;;) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;  // to the end of the file, however far it grows
    int cmd = wait ? F_SETLKW : F_SETLK;
#ifdef F_OFD_SETLK
    if (per_description) cmd = wait ? F_OFD_SETLKW : F_OFD_SETLK;
#else
    per_description = false;
#endif
    if (::fcntl(fd, cmd, &fl) == 0) return Try::granted;
    err = errno;
    if (err == EINTR && !wait) continue;
    if (err == EINTR) return Try::busy;      // the alarm, or another signal: look at the clock
    if (err == EINVAL && per_description) {  // a kernel older than 3.15
      per_description = false;
      continue;
    }
    return err == EAGAIN || err == EACCES ? Try::busy : Try::failed;
  }
}

}  // namespace

FileLock::FileLock(int fd, LockKind kind, LockWait wait, const std::string& name) {
  const short type = kind == LockKind::exclusive ? F_WRLCK : F_RDLCK;
  const auto deadline = std::chrono::steady_clock::now() + wait.limit;
  // A free lock is taken without arming anything; only a busy one sets the alarm.
  std::optional<LockAlarm> alarm;
  for (bool blocking = false;; blocking = true) {
    int err = 0;
    switch (request_lock(fd, type, blocking, per_description_, err)) {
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
    // Another signal that ends the kernel's wait early leaves the alarm set for the
    // same deadline, and the request goes in again.
    if (!alarm) alarm.emplace(deadline - now);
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
