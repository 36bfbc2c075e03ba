// The descriptor's flags are put back before it is closed: a host that handed the
// door its connection may still hold another descriptor for the same open file.
#include "platform/line/fd_line.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/os/failure.h"

namespace platform {
namespace {

// What the descriptor is when it cannot be a caller's line, else nothing. A host that
// gives the wrong number hands over a file, /dev/null or its own listening socket: the
// game would go into a file, or /dev/zero would type without end, and the visit would
// end as a caller who hung up. A pipe carries one way only, and the door's own standard
// error would mix its reports into the game. A descriptor that is not open is left to
// the line.
const char* not_a_line(int fd) {
  if (fd == STDERR_FILENO) return "the door's own standard error";
  struct stat st {};
  if (::fstat(fd, &st) != 0) return nullptr;
  if (S_ISREG(st.st_mode)) return "a file";
  if (S_ISFIFO(st.st_mode)) return "a pipe";
  if (S_ISBLK(st.st_mode)) return "a disk";
  if (S_ISCHR(st.st_mode) && !::isatty(fd)) return "a device that is no terminal";
  if (S_ISSOCK(st.st_mode)) {
    int listening = 0;
    socklen_t size = sizeof listening;
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening)
      return "a listening socket";
  }
  return nullptr;
}

int caller_descriptor(int fd) {
  if (const char* what = not_a_line(fd)) {
    throw RuntimeFailure(
        failure_device_unavailable,
        "fd:" + std::to_string(fd) + ": descriptor " + std::to_string(fd) + " is " + what + ", not a caller");
  }
  return fd;
}

}  // namespace

FdLine::FdLine(int fd, const LineOptions& options)
    : DescriptorLine(UniqueFd(caller_descriptor(fd)), "fd:" + std::to_string(fd), options) {}

}  // namespace platform
