// The helper is stopped by a real-time signal aimed at it alone, whose handler does
// nothing and does not restart calls: its only work is to end the driver's wait with
// EINTR. A signal that comes just before the helper enters the wait is lost, so stop()
// sends it again until the helper has ended. The helper blocks every other signal,
// so the host's signals still reach the door's own thread. The helper may reach its
// first wait long after the door's first reading, and each later one after the change
// it marked; the reading before each wait marks what changed meanwhile, which leaves
// only a change between that reading and the wait itself unmarked, as the driver's
// wait leaves it. A watch that cannot start (no descriptor or thread to spare) leaves
// the line to be looked at every second.
#include "platform/line/modem_watch.h"

#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform {
namespace {

// One above the lock alarm's, well clear of those the C library keeps for itself.
int stop_signal() {
  return SIGRTMIN + 5;
}

// How often stop() sends the signal again while the helper has not ended.
constexpr long stop_repeat_ns = 20'000'000;

void on_stop(int) {}

}  // namespace

ModemWatch::ModemWatch(int line_fd, int lines)
    : line_fd_(line_fd),
      carrier_((lines & TIOCM_CD) != 0),
      changes_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  struct sigaction action {};
  action.sa_handler = on_stop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the driver's wait must return
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  if (!changes_ || ::sigaction(stop_signal(), &action, nullptr) != 0) {
    driver_waits_ = false;
    return;
  }
  // The helper starts with every signal blocked and unblocks only its own.
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  running_ = ::pthread_create(&thread_, nullptr, &ModemWatch::run, this) == 0;
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (!running_) driver_waits_ = false;
}

void ModemWatch::stop() {
  if (!running_) return;
  running_ = false;
  stopping_ = true;
  for (;;) {
    ::pthread_kill(thread_, stop_signal());
    timespec until{};
    ::clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_nsec += stop_repeat_ns;
    if (until.tv_nsec >= 1'000'000'000) {
      until.tv_nsec -= 1'000'000'000;
      ++until.tv_sec;
    }
    if (::pthread_clockjoin_np(thread_, nullptr, CLOCK_MONOTONIC, &until) == 0) return;
  }
}

void ModemWatch::take_changes() {
  std::uint64_t count = 0;
  if (changes_) (void)!::read(changes_.get(), &count, sizeof count);
}

void* ModemWatch::run(void* self) {
  static_cast<ModemWatch*>(self)->watch();
  return nullptr;
}

void ModemWatch::watch() {
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, stop_signal());
  ::pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
  while (!stopping_) {
    int lines = 0;
    if (::ioctl(line_fd_, TIOCMGET, &lines) == 0) {
      const bool carrier = (lines & TIOCM_CD) != 0;
      if (carrier != carrier_) mark();
      carrier_ = carrier;
      if (::ioctl(line_fd_, TIOCMIWAIT, static_cast<unsigned long>(TIOCM_CD)) == 0) {
        mark();
        continue;
      }
    }
    if (errno == EINTR) continue;
    // EINVAL, ENOTTY or the driver's own "no such call": it cannot wait. Any other
    // error (EIO from an adapter pulled out) is the door's to find when it reads the
    // lines; either way the wait falls back to looking every second.
    driver_waits_ = false;
    mark();
    return;
  }
}

void ModemWatch::mark() {
  const std::uint64_t one = 1;
  (void)!::write(changes_.get(), &one, sizeof one);
}

}  // namespace platform
