// A modem's lines for a pseudo-terminal, preloaded into the real door: ioctl on the tty
// that DICEY_TEST_MODEM_TTY names reports modem lines, DCD up until the file that
// DICEY_TEST_MODEM_DCD names reads "0". With DICEY_TEST_MODEM_WAIT=changes, TIOCMIWAIT
// waits for that file to change, as a UART's driver waits for the line, and each time
// it has begun to wait it writes a byte to the fifo DICEY_TEST_MODEM_WAITING names.
// With =late it waits the same way, but a thread other than the door's own gets no
// answer from the lines until DCD is down: a helper that reached the line only after
// the carrier dropped. Otherwise TIOCMIWAIT is refused, as a pseudo-terminal refuses
// it. Every other call goes to the C library.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using IoctlFn = int (*)(int, unsigned long, ...);

IoctlFn real_ioctl() {
  static const auto fn = reinterpret_cast<IoctlFn>(::dlsym(RTLD_NEXT, "ioctl"));
  return fn;
}

bool is_modem_tty(int fd) {
  const char* tty = std::getenv("DICEY_TEST_MODEM_TTY");
  if (tty == nullptr) return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[256];
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  return std::strcmp(target, tty) == 0;
}

const char* dcd_file() {
  const char* path = std::getenv("DICEY_TEST_MODEM_DCD");
  return path != nullptr ? path : "";
}

// A file being rewritten may be read empty; only "0" drops the line.
bool dcd_up() {
  const int fd = ::open(dcd_file(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  char c = 0;
  const ssize_t n = ::read(fd, &c, 1);
  ::close(fd);
  return !(n == 1 && c == '0');
}

const char* wait_mode() {
  const char* mode = std::getenv("DICEY_TEST_MODEM_WAIT");
  return mode != nullptr ? mode : "";
}

void note_waiting() {
  const char* fifo = std::getenv("DICEY_TEST_MODEM_WAITING");
  if (fifo == nullptr) return;
  const int fd = ::open(fifo, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  (void)!::write(fd, "w", 1);
  ::close(fd);
}

// Blocks until DCD differs from what it was on entry, or with `until_down` until DCD
// is down; a signal ends it with EINTR.
int wait_for_change(bool until_down) {
  const int watch = ::inotify_init1(IN_CLOEXEC);
  if (watch < 0) return -1;
  if (::inotify_add_watch(watch, dcd_file(), IN_MODIFY | IN_CLOSE_WRITE) < 0) {
    const int err = errno;
    ::close(watch);
    errno = err;
    return -1;
  }
  const bool before = until_down || dcd_up();
  if (!until_down) note_waiting();
  for (;;) {
    if (dcd_up() != before) {
      ::close(watch);
      return 0;
    }
    char events[4096];
    if (::read(watch, events, sizeof events) < 0) {
      const int err = errno;
      ::close(watch);
      errno = err;
      return -1;
    }
  }
}

bool waits_for_changes() {
  return std::strcmp(wait_mode(), "changes") == 0 || std::strcmp(wait_mode(), "late") == 0;
}

// In the late mode, holds a thread other than the door's own at its first look at the
// lines until DCD is down.
int hold_late_thread() {
  thread_local bool held = false;
  if (held || std::strcmp(wait_mode(), "late") != 0 || ::gettid() == ::getpid()) return 0;
  held = true;
  return wait_for_change(true);
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
  va_list args;
  va_start(args, request);
  void* arg = va_arg(args, void*);
  va_end(args);
  if (is_modem_tty(fd)) {
    if (request == TIOCMGET || request == TIOCMIWAIT) {
      if (hold_late_thread() < 0) return -1;
    }
    switch (request) {
      case TIOCMGET:
        *static_cast<int*>(arg) = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR | (dcd_up() ? TIOCM_CAR : 0);
        return 0;
      case TIOCMBIS:
      case TIOCMBIC:
      case TIOCMSET:
        return 0;
      case TIOCMIWAIT:
        if (waits_for_changes()) return wait_for_change(false);
        errno = EINVAL;
        return -1;
      default:
        break;
    }
  }
  return real_ioctl()(fd, request, arg);
}
