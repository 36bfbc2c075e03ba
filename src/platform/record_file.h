// A file of fixed-size records, open for reading and writing for as long as the
// object lives: positioned reads and writes that never truncate, and whole-file
// advisory locks for the nodes that share it. Failures throw RuntimeFailure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/file_lock.h"

namespace platform {

class RecordFile {
 public:
  RecordFile() = default;
  // Opens `path` for reading and writing, creating it empty when missing.
  explicit RecordFile(const std::string& path);
  ~RecordFile();
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  bool is_open() const { return fd_ >= 0; }
  void close();
  const std::string& path() const { return path_; }

  // Fills `into` from `offset` on; fewer bytes than asked for means the end of the file.
  std::size_t read_at(std::uint64_t offset, std::span<char> into) const;
  // Writes all of `bytes` at `offset`, growing the file when it ends earlier.
  void write_at(std::uint64_t offset, std::span<const char> bytes);

  FileLock lock(LockKind kind, LockWait wait) const;

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace platform
