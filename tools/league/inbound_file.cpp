// Reading a file of the inbound from the one descriptor it was opened with.
#include "tools/league/inbound_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace league {

// Opens an inbound file once, notes its size, time and identity in seen_, and does all later
// reading through that descriptor. The size and identity are those of the opening, so is_open()
// has to be asked before they mean anything. read_whole() measures again after reading, and
// remove_if_same() checks the identity before it unlinks a name.
InboundFile::InboundFile(std::string path)
    : path_(std::move(path)), fd_(::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)) {
  if (fd_ && ::fstat(fd_.get(), &seen_) != 0) {
    // Closing the descriptor may change errno, which the caller reads for the reason.
    const int err = errno;
    fd_.reset();
    errno = err;
  }
}

bool InboundFile::read_start(std::size_t limit, std::string& bytes) const {
  // One byte more than the size seen: a file of 100 bytes is asked for 101, so growth shows.
  bytes.assign(std::min(limit, size() + 1), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::pread(fd_.get(), bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return true;
}

InboundFile::Whole InboundFile::read_whole(std::size_t limit, std::string& bytes) const {
  if (size() > limit) return Whole::too_large;
  if (!read_start(limit + 1, bytes)) return Whole::failed;
  struct stat after {};
  if (::fstat(fd_.get(), &after) != 0) return Whole::failed;
  if (bytes.size() != size() || after.st_size != seen_.st_size ||
      after.st_mtim.tv_sec != seen_.st_mtim.tv_sec || after.st_mtim.tv_nsec != seen_.st_mtim.tv_nsec) {
    return Whole::growing;
  }
  return Whole::read;
}

void remove_if_same(const std::string& path, const FileIdentity& identity) {
  struct stat now {};
  if (::lstat(path.c_str(), &now) != 0 || FileIdentity{now.st_dev, now.st_ino} != identity) return;
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    throw std::runtime_error("cannot remove " + path + ": " + std::strerror(errno));
  }
}

}  // namespace league
