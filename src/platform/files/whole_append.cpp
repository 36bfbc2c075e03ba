// One write under the lock, cut back on failure.
#include "platform/files/whole_append.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file_lock.h"
#include "platform/os/failure.h"

namespace platform {

void append_whole(int fd, std::string_view text, const std::string& what) {
  // Every appender cuts back only what it wrote itself, so it holds the file alone
  // from reading the length to the end of the cut.
  const FileLock lock(fd, LockKind::exclusive, LockWait{}, what);
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw_errno(errno, "append " + what);
  ssize_t n;
  do {
    n = ::write(fd, text.data(), text.size());
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(text.size())) return;
  // A write that stopped part way stopped at the disk's end (or the file's size limit).
  const int err = n < 0 ? errno : ENOSPC;
  while (::ftruncate(fd, st.st_size) != 0 && errno == EINTR) {
  }
  throw_errno(err, "append " + what);
}

}  // namespace platform
