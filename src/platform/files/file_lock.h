// An advisory lock on a whole open file, held for the life of a FileLock. Other
// nodes of the BBS take the same lock on the same file, also across a network file
// system; a lock not granted within the wait limit is failure 70, "file locked".
#pragma once

#include <chrono>
#include <string>

namespace platform {

// How long to wait for a lock that another node holds. The wait blocks in the
// kernel, so a queue of nodes costs no processor time and each gets the lock as
// soon as it is let go.
struct LockWait {
  std::chrono::milliseconds limit{5000};
};

enum class LockKind { shared, exclusive };

class FileLock {
 public:
  FileLock() = default;
  // Locks the whole of `fd` (which stays owned by the caller and must outlive the
  // lock); `name` only words the failure.
  FileLock(int fd, LockKind kind, LockWait wait, const std::string& name);
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return fd_ >= 0; }
  void release();

 private:
  int fd_ = -1;
  bool per_description_ = true;  // an open file description lock, not a per-process one
};

}  // namespace platform
