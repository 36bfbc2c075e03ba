// A file of fixed-size records, open for reading and writing for as long as the
// object lives: positioned reads and writes that never truncate, and whole-file
// advisory locks for the nodes that share it. Failures throw RuntimeFailure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/files/file_lock.h"
#include "platform/files/file_stamp.h"
#include "platform/os/unique_fd.h"

namespace platform {

class RecordFile {
 public:
  RecordFile() = default;
  // Opens `path` for reading and writing, creating it empty when missing; an empty
  // path or one holding a NUL is failure 64.
  explicit RecordFile(const std::string& path);
  // Over `fd`, open for reading and writing, as a Disk hands it out; with a
  // `refused_write` errno every write fails with it, as on a disk that takes no more.
  RecordFile(UniqueFd fd, std::string path, int refused_write = 0);

  bool is_open() const { return static_cast<bool>(fd_); }
  // Writes went straight to the file, so a failing close loses nothing that a later
  // read would miss.
  void close() { fd_.reset(); }
  const std::string& path() const { return path_; }

  // Fills `into` from `offset` on; fewer bytes than asked for means the end of the file.
  // A span reaching past the largest possible file is failure 62 for a read and 61
  // for a write.
  std::size_t read_at(std::uint64_t offset, std::span<char> into) const;
  // Writes all of `bytes` at `offset`, growing the file when it ends earlier.
  void write_at(std::uint64_t offset, std::span<const char> bytes);

  FileLock lock(LockKind kind, LockWait wait) const;
  // A mark at `offset` (at or above marks_offset), held until released or the file is
  // closed: see FileLock::try_mark.
  std::optional<FileLock> try_mark(std::uint64_t offset) const;
  bool mark_held_elsewhere(std::uint64_t offset) const;

  // See file_stamp.h.
  FileStamp stamp() const;
  std::optional<FileStamp> vouching_stamp() const;

 private:
  UniqueFd fd_;
  std::string path_;
  int refused_write_ = 0;
};

}  // namespace platform
