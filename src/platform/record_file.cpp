// Positioned I/O on one descriptor, so reads and writes of different nodes never
// share or disturb a file offset.
#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <utility>

#include "platform/failure.h"

namespace platform {

RecordFile::RecordFile(const std::string& path) : path_(path) {
  if (path.empty()) throw RuntimeFailure(failure_bad_file_name, "empty file name");
  for (;;) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ >= 0) break;
    if (errno != EINTR) throw_errno(errno, "open " + path);
  }
}

RecordFile::~RecordFile() {
  close();
}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

void RecordFile::close() {
  if (fd_ < 0) return;
  // Writes went straight to the file with pwrite, so a failing close loses nothing
  // that a later read would miss; there is nothing useful to do about it here.
  ::close(fd_);
  fd_ = -1;
}

std::size_t RecordFile::read_at(std::uint64_t offset, std::span<char> into) const {
  assert(is_open());
  std::size_t got = 0;
  while (got < into.size()) {
    ssize_t n = ::pread(fd_, into.data() + got, into.size() - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_errno(errno, "read " + path_);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

void RecordFile::write_at(std::uint64_t offset, std::span<const char> bytes) {
  assert(is_open());
  std::size_t put = 0;
  while (put < bytes.size()) {
    ssize_t n = ::pwrite(fd_, bytes.data() + put, bytes.size() - put, static_cast<off_t>(offset + put));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_errno(errno, "write " + path_);
    }
    put += static_cast<std::size_t>(n);
  }
}

FileLock RecordFile::lock(LockKind kind, LockWait wait) const {
  assert(is_open());
  return FileLock(fd_, kind, wait, path_);
}

}  // namespace platform
