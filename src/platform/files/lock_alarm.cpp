// The alarm is a POSIX timer aimed at the calling thread with a real-time signal
// whose handler does nothing and does not restart calls: its only work is the EINTR.
// The handler stays installed, so a ring still queued after the timer is gone is
// harmless.
#include "platform/files/lock_alarm.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/failure.h"

#ifndef sigev_notify_thread_id
#define sigev_notify_thread_id _sigev_un._tid
#endif

namespace platform {
namespace {

// Well clear of the few real-time signals the C library keeps for itself.
int alarm_signal() {
  return SIGRTMIN + 4;
}

// Once the limit has passed, often enough that a lost ring costs little.
constexpr std::chrono::milliseconds repeat{20};

void on_alarm(int) {}

timespec as_timespec(std::chrono::nanoseconds d) {
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(d);
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(whole.count());
  ts.tv_nsec = static_cast<long>((d - whole).count());
  return ts;
}

}  // namespace

LockAlarm::LockAlarm(std::chrono::nanoseconds limit) {
  struct sigaction action {};
  action.sa_handler = on_alarm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the blocked call must return
  if (::sigaction(alarm_signal(), &action, nullptr) != 0) throw_errno(errno, "lock alarm");
  // A thread that blocks the signal would never see the ring and wait forever.
  sigset_t ring;
  sigemptyset(&ring);
  sigaddset(&ring, alarm_signal());
  ::pthread_sigmask(SIG_UNBLOCK, &ring, &old_mask_);

  sigevent event{};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = alarm_signal();
  event.sigev_notify_thread_id = static_cast<pid_t>(::syscall(SYS_gettid));
  if (::timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) {
    const int err = errno;
    ::pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
    throw_errno(err, "lock alarm");
  }

  itimerspec when{};
  when.it_value = as_timespec(limit > std::chrono::nanoseconds::zero() ? limit : std::chrono::nanoseconds(1));
  when.it_interval = as_timespec(repeat);
  if (::timer_settime(timer_, 0, &when, nullptr) != 0) {
    const int err = errno;
    ::timer_delete(timer_);
    ::pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
    throw_errno(err, "lock alarm");
  }
}

LockAlarm::~LockAlarm() {
  ::timer_delete(timer_);
  ::pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
}

}  // namespace platform
