// Positioned I/O on one descriptor, so reads and writes of different nodes never
// share or disturb a file offset.
#include "platform/files/record_file.h"

#include <fcntl.h>

#include <cassert>
#include <utility>

#include "platform/files/file_name.h"
#include "platform/os/failure.h"
#include "platform/os/fd_io.h"

namespace platform {

RecordFile::RecordFile(const std::string& path) : path_(path) {
  // Checked before the open, which would otherwise create a file under the name cut at the NUL.
  check_file_name(path);
  fd_ = open_file(path, O_RDWR | O_CREAT, path);
}

RecordFile::RecordFile(UniqueFd fd, std::string path, int refused_write)
    : fd_(std::move(fd)), path_(std::move(path)), refused_write_(refused_write) {}

std::size_t RecordFile::read_at(std::uint64_t offset, std::span<char> into) const {
  assert(is_open());
  return read_all_at(fd_.get(), offset, into, path_);
}

void RecordFile::write_at(std::uint64_t offset, std::span<const char> bytes) {
  assert(is_open());
  // Refused before any byte is written, so the file keeps its contents.
  if (refused_write_ != 0) throw_errno(refused_write_, "write " + path_);
  write_all_at(fd_.get(), offset, bytes, path_);
}

FileLock RecordFile::lock(LockKind kind, LockWait wait) const {
  assert(is_open());
  // The lock borrows the descriptor, so this file must stay open for as long as the lock is held.
  return FileLock(fd_.get(), kind, wait, path_);
}

std::optional<FileLock> RecordFile::try_mark(std::uint64_t offset) const {
  // A mark below marks_offset would fall in the range of the whole-file lock and collide with it.
  assert(is_open() && offset >= marks_offset);
  return FileLock::try_mark(fd_.get(), offset, path_);
}

bool RecordFile::mark_held_elsewhere(std::uint64_t offset) const {
  assert(is_open() && offset >= marks_offset);
  return FileLock::mark_held_elsewhere(fd_.get(), offset, path_);
}

FileStamp RecordFile::stamp() const {
  assert(is_open());
  // Taken from the open descriptor, so another file renamed over `path_` does not show here.
  return stamp_of(fd_.get());
}

std::optional<FileStamp> RecordFile::vouching_stamp() const {
  assert(is_open());
  // The qualifier is needed: inside the class the bare name finds this member, which takes no
  // descriptor.
  return platform::vouching_stamp(fd_.get());
}

}  // namespace platform
