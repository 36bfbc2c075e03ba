// An advisory lock on a whole open file, held for the life of a FileLock. Other
// nodes of the BBS take the same lock on the same file, also across a network file
// system; a lock not granted within the wait limit is failure 70, "file locked".
// Single bytes far above any data a file holds can be locked apart from the whole
// file, as marks that the kernel drops when their holder's descriptor goes. A node
// waits for a busy lock holding its turn (one such byte), so one that lets the lock
// go and asks again at once queues behind it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// How long to wait for a lock that another node holds. The wait blocks in the
// kernel, so a queue of nodes costs no processor time and each gets the lock as
// soon as it is let go.
struct LockWait {
  std::chrono::milliseconds limit{5000};
};

enum class LockKind { shared, exclusive };

// The whole-file lock covers bytes up to here, beyond the largest file any file system
// holds; the bytes from here on are left to marks, which it never meets.
inline constexpr std::uint64_t marks_offset = std::uint64_t{1} << 62;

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

  // The exclusive mark at byte `offset` (at or above marks_offset) of `fd`, or nothing
  // when another open file description holds it; never waits.
  static std::optional<FileLock> try_mark(int fd, std::uint64_t offset, const std::string& name);
  // The exclusive mark at byte `offset` of `fd`, waited for in the kernel up to `wait`;
  // failure 70 when it is not granted by then.
  static FileLock wait_mark(int fd, std::uint64_t offset, LockWait wait, const std::string& name);
  // Whether another open file description holds the mark at byte `offset` of `fd`.
  static bool mark_held_elsewhere(int fd, std::uint64_t offset, const std::string& name);

  bool held() const { return fd_ >= 0; }
  void release();

 private:
  int fd_ = -1;
  std::uint64_t start_ = 0;
  std::uint64_t length_ = marks_offset;
  bool per_description_ = true;  // an open file description lock, not a per-process one
};

}  // namespace platform
