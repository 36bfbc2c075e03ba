// The open that outlasts signals, one loop for writing and one for reading: the
// positioned and the plain call differ only in the system call. An offset that no file
// can reach is refused before any transfer: a write there is a file too large, a read
// there is past the end.
#include "platform/fd_io.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <optional>

#include "platform/failure.h"

namespace platform {
namespace {

constexpr std::uint64_t largest_offset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());

// True when [offset, offset + size) lies within the offsets a file can have.
bool within_file(std::uint64_t offset, std::size_t size) {
  return offset <= largest_offset && size <= largest_offset - offset;
}

void write_loop(int fd, std::optional<std::uint64_t> offset, std::span<const char> bytes,
                const std::string& what) {
  if (offset && !within_file(*offset, bytes.size())) {
    throw RuntimeFailure(failure_disk_full, "write " + what + ": beyond the largest file");
  }
  std::size_t put = 0;
  while (put < bytes.size()) {
    const ssize_t n =
        offset ? ::pwrite(fd, bytes.data() + put, bytes.size() - put, static_cast<off_t>(*offset + put))
               : ::write(fd, bytes.data() + put, bytes.size() - put);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_errno(errno, "write " + what);
    }
    put += static_cast<std::size_t>(n);
  }
}

std::size_t read_loop(int fd, std::optional<std::uint64_t> offset, std::span<char> into,
                      const std::string& what) {
  if (offset && !within_file(*offset, into.size())) {
    throw RuntimeFailure(failure_past_end, "read " + what + ": beyond the largest file");
  }
  std::size_t got = 0;
  while (got < into.size()) {
    const ssize_t n =
        offset ? ::pread(fd, into.data() + got, into.size() - got, static_cast<off_t>(*offset + got))
               : ::read(fd, into.data() + got, into.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_errno(errno, "read " + what);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

}  // namespace

UniqueFd open_fd(const std::string& path, int flags, const std::string& what) {
  for (;;) {
    UniqueFd fd(::open(path.c_str(), flags | O_CLOEXEC, 0666));
    if (fd) return fd;
    if (errno != EINTR) throw_errno(errno, what);
  }
}

void write_all(int fd, std::span<const char> bytes, const std::string& what) {
  write_loop(fd, std::nullopt, bytes, what);
}

void write_all_at(int fd, std::uint64_t offset, std::span<const char> bytes, const std::string& what) {
  write_loop(fd, offset, bytes, what);
}

std::size_t read_all(int fd, std::span<char> into, const std::string& what) {
  return read_loop(fd, std::nullopt, into, what);
}

std::size_t read_all_at(int fd, std::uint64_t offset, std::span<char> into, const std::string& what) {
  return read_loop(fd, offset, into, what);
}

}  // namespace platform
