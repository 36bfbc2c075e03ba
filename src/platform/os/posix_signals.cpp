// A signal handler can reach nothing but process-wide state, so file-local values are
// shared with it: the signals received, how many have come, and the pipe's write end.
// They belong to the one installed PosixSignals and are reset when it comes and goes.
// The pipe holds bytes only for signals not yet seen, so it is read only after one.
#include "platform/os/posix_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <cerrno>

#include "platform/os/failure.h"

namespace platform {
namespace {

constexpr unsigned hangup_bit = 1;
constexpr unsigned terminate_bit = 2;

std::atomic<unsigned> received{0};
std::atomic<unsigned> arrivals{0};
std::atomic<int> wake_fd{-1};
static_assert(std::atomic<unsigned>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

void note_signal(int signo) {
  const int saved_errno = errno;
  received.fetch_or(signo == SIGHUP ? hangup_bit : terminate_bit, std::memory_order_relaxed);
  arrivals.fetch_add(1, std::memory_order_relaxed);
  const int fd = wake_fd.load(std::memory_order_relaxed);
  // A full pipe already holds a wake-up; the byte can be dropped.
  if (fd >= 0) (void)!::write(fd, "", 1);
  errno = saved_errno;
}

void install(int signo, void (*handler)(int), struct sigaction& old) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Restarted calls are harmless: the wait's poll() is never restarted, and the pipe wakes it.
  action.sa_flags = SA_RESTART;
  if (::sigaction(signo, &action, &old) < 0) throw_errno(errno, "install a signal handler");
}

}  // namespace

PosixSignals::PosixSignals() {
  assert(wake_fd.load() < 0 && "only one PosixSignals at a time");
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) < 0) throw_errno(errno, "create the signal pipe");
  read_end_.reset(ends[0]);
  write_end_.reset(ends[1]);
  received.store(0);
  arrivals.store(0);
  wake_fd.store(write_end_.get());
  install(SIGHUP, note_signal, old_hup_);
  install(SIGTERM, note_signal, old_term_);
  install(SIGINT, note_signal, old_int_);
  install(SIGPIPE, SIG_IGN, old_pipe_);
  // A file grown past the host's size limit (ulimit -f) would otherwise end the door
  // half way through a write; ignored, the write fails and is a full disk.
  install(SIGXFSZ, SIG_IGN, old_xfsz_);
}

PosixSignals::~PosixSignals() {
  ::sigaction(SIGXFSZ, &old_xfsz_, nullptr);
  ::sigaction(SIGPIPE, &old_pipe_, nullptr);
  ::sigaction(SIGINT, &old_int_, nullptr);
  ::sigaction(SIGTERM, &old_term_, nullptr);
  ::sigaction(SIGHUP, &old_hup_, nullptr);
  wake_fd.store(-1);
}

void PosixSignals::drain() {
  const unsigned come = arrivals.load();
  if (come == drained_arrivals_) return;
  drained_arrivals_ = come;
  char bytes[64];
  while (::read(read_end_.get(), bytes, sizeof bytes) > 0) {
  }
}

bool PosixSignals::hangup_received() {
  drain();
  return received.load() & hangup_bit;
}

bool PosixSignals::terminate_received() {
  drain();
  return received.load() & terminate_bit;
}

}  // namespace platform
