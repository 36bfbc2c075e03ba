// Times of day are local seconds since midnight. A change of the local offset (summer
// time) moves them without setting the system clock, and falls on a quarter hour, so
// no sleep lasts past one; a set clock wakes the wait by itself.
#include "term/watch.h"

#include <algorithm>
#include <cmath>

namespace term {
namespace {

constexpr double day = 86400;
constexpr double minute = 60;
constexpr double quarter_hour = 900;
// Wake just past the moment, so the pass that wakes sees it reached.
constexpr double past_moment = 0.01;

double until_next(double now, double period) {
  return period - std::fmod(now, period) + past_moment;
}

}  // namespace

Happening watch(const Seen& seen, VisitTimers& timers) {
  if (seen.terminate || seen.local_hangup) return Happening::leave_requested;
  if (seen.caller_char) return Happening::caller_key;
  switch (timers.check(seen.now)) {
    case TimerEvent::none:
      return Happening::quiet;
    case TimerEvent::inactivity_timeout:
      return Happening::inactivity_timeout;
    case TimerEvent::warning_now:
      return Happening::warning_now;
    case TimerEvent::time_expired:
      return Happening::time_expired;
  }
  return Happening::quiet;
}

double wake_in(double now, const VisitTimers& timers, bool clock_shown) {
  double due = std::min(timers.next_due_in(now), until_next(now, quarter_hour));
  if (clock_shown) due = std::min(due, until_next(now, minute));
  due = std::min(due, day - now + past_moment);
  return std::max(due, past_moment);
}

}  // namespace term
