// The open that outlasts signals, one loop for writing and one for reading: the
// positioned and the plain call differ only in the system call. An offset that no file
// can reach is refused before any transfer: a write there is a file too large, a read
// there is past the end.
#include "platform/os/fd_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <optional>

#include "platform/os/failure.h"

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

UniqueFd open_retrying(const std::string& path, int flags) {
  for (;;) {
    UniqueFd fd(::open(path.c_str(), flags | O_CLOEXEC, 0666));
    if (fd || errno != EINTR) return fd;
  }
}

UniqueFd open_fd(const std::string& path, int flags, const std::string& what) {
  UniqueFd fd = open_retrying(path, flags);
  if (!fd) throw_errno(errno, what);
  return fd;
}

UniqueFd open_file(const std::string& path, int flags, const std::string& what) {
  const auto not_a_file = [&] {
    throw RuntimeFailure(failure_bad_file_name, "open " + what + ": not a file");
  };
  // Without O_NONBLOCK a FIFO would hold open() until someone opened its other end.
  UniqueFd fd = open_retrying(path, flags | O_NONBLOCK);
  if (!fd) {
    if (errno == ENXIO) not_a_file();  // a FIFO that nobody reads
    throw_errno(errno, "open " + what);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw_errno(errno, "open " + what);
  if (S_ISDIR(st.st_mode)) throw_errno(EISDIR, "open " + what);
  if (!S_ISREG(st.st_mode)) not_a_file();
  if (::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0)
    throw_errno(errno, "open " + what);
  return fd;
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
