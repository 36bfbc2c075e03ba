// Whole-file fcntl locks. Open file description locks are preferred: they belong to
// the descriptor rather than the process, so two opens of one file in one process
// exclude each other and closing an unrelated descriptor does not drop the lock.
// Kernels without them get classic per-process locks, which nodes still honour.
// A busy lock is waited for with the kernel's blocking request, which queues the
// node and wakes it when the lock is let go; an alarm ends the wait at the limit.
// The whole-file lock stops short of the marks, so a node holding a mark for minutes
// never keeps another from locking the file, nor does letting go of one free the other.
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

struct flock byte_range(short type, std::uint64_t start, std::uint64_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(start);
  fl.l_len = static_cast<off_t>(length);
  return fl;
}

Try request_lock(int fd, short type, std::uint64_t start, std::uint64_t length, bool wait,
                 bool& per_description, int& err) {
  for (;;) {
    struct flock fl = byte_range(type, start, length);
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

// The turn: every node asks for this byte before it asks for the file's lock and lets
// it go once it holds the lock, so a node that finds the lock busy waits for it holding
// the turn. One that lets the lock go and asks again at once (a scan between runs of
// blocks, a purge between slices) then queues behind the waiter instead of taking the
// lock back before the waiter wakes: a waiter waits for what is held, not for all of it.
constexpr std::uint64_t turn_offset = marks_offset + (std::uint64_t{1} << 40);

namespace {

// Takes the lock of `type` on the range, waiting until `deadline`.
void take(int fd, short type, std::uint64_t start, std::uint64_t length, bool& per_description,
          std::chrono::steady_clock::time_point deadline, std::optional<LockAlarm>& alarm,
          const std::string& name) {
  // A free lock is taken without arming anything; only a busy one sets the alarm.
  for (bool blocking = false;; blocking = true) {
    int err = 0;
    switch (request_lock(fd, type, start, length, blocking, per_description, err)) {
      case Try::granted:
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

}  // namespace

FileLock::FileLock(int fd, LockKind kind, LockWait wait, const std::string& name) {
  const short type = kind == LockKind::exclusive ? F_WRLCK : F_RDLCK;
  const auto deadline = std::chrono::steady_clock::now() + wait.limit;
  std::optional<LockAlarm> alarm;
  FileLock turn;
  turn.start_ = turn_offset;
  turn.length_ = 1;
  // Of the kind asked for: a reader may hold the file open for reading only.
  take(fd, type, turn_offset, 1, turn.per_description_, deadline, alarm, name);
  turn.fd_ = fd;
  take(fd, type, start_, length_, per_description_, deadline, alarm, name);
  fd_ = fd;
}

std::optional<FileLock> FileLock::try_mark(int fd, std::uint64_t offset, const std::string& name) {
  FileLock mark;
  mark.start_ = offset;
  mark.length_ = 1;
  int err = 0;
  switch (request_lock(fd, F_WRLCK, offset, 1, false, mark.per_description_, err)) {
    case Try::granted:
      mark.fd_ = fd;
      return mark;
    case Try::failed:
      throw_errno(err, "lock " + name);
    case Try::busy:
      break;
  }
  return std::nullopt;
}

FileLock FileLock::wait_mark(int fd, std::uint64_t offset, LockWait wait, const std::string& name) {
  FileLock mark;
  mark.start_ = offset;
  mark.length_ = 1;
  std::optional<LockAlarm> alarm;
  take(fd, F_WRLCK, offset, 1, mark.per_description_, std::chrono::steady_clock::now() + wait.limit, alarm,
       name);
  mark.fd_ = fd;
  return mark;
}

bool FileLock::mark_held_elsewhere(int fd, std::uint64_t offset, const std::string& name) {
  for (bool per_description = true;;) {
    struct flock fl = byte_range(F_WRLCK, offset, 1);
    int cmd = F_GETLK;
#ifdef F_OFD_GETLK
    if (per_description) cmd = F_OFD_GETLK;
#else
    per_description = false;
#endif
    if (::fcntl(fd, cmd, &fl) == 0) return fl.l_type != F_UNLCK;
    const int err = errno;
    if (err == EINVAL && per_description) {
      per_description = false;
      continue;
    }
    if (err != EINTR) throw_errno(err, "lock " + name);
  }
}

FileLock::~FileLock() {
  release();
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      start_(other.start_),
      length_(other.length_),
      per_description_(other.per_description_) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    start_ = other.start_;
    length_ = other.length_;
    per_description_ = other.per_description_;
  }
  return *this;
}

void FileLock::release() {
  if (fd_ < 0) return;
  struct flock fl = byte_range(F_UNLCK, start_, length_);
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
