// The warning table is the one place that says when each warning is armed; the next
// deadline is read from the same table, so the two cannot drift apart.
#include "term/visit_timers.h"

#include <algorithm>

#include "platform/os/clock.h"

namespace term {
namespace {

struct Warning {
  int level;
  double below;  // armed once the time left is strictly below this
  const char* text;
};

// Tested from the most urgent down.
constexpr Warning warnings[] = {
    {expired_level, 1, "Sorry but your time has expired!"},
    {one_minute_level, 61, "CAUTION: [1] minute remaining before time expires ..."},
    {3, 121, "CAUTION: [2] minutes remaining before time expires ..."},
    {2, 301, "CAUTION: [5] minutes remaining before time expires ..."},
};

// Wake just past a threshold, so the poll that wakes sees it crossed.
constexpr double past_threshold = 0.01;

}  // namespace

double VisitTimers::time_in_door(double now) const {
  return platform::elapsed_since(door_start_time_, now);
}

double VisitTimers::idle_seconds(double now) const {
  return platform::elapsed_since(last_activity_, now);
}

TimerEvent VisitTimers::check(double now) {
  if (idle_seconds(now) > inactivity_limit_) return TimerEvent::inactivity_timeout;
  const double left = time_left(now);
  for (const Warning& w : warnings) {
    if (left < w.below && w.level > warning_level_) {
      warning_pending_ = true;
      warning_text_ = w.text;
      warning_level_ = w.level;
      break;
    }
  }
  if (!warning_pending_) return TimerEvent::none;
  // The five- and two-minute warnings wait for a moment when the answer is empty.
  if (warning_level_ == one_minute_level) return TimerEvent::warning_now;
  if (warning_level_ == expired_level) return TimerEvent::time_expired;
  return TimerEvent::none;
}

std::string VisitTimers::take_warning_text() {
  std::string text = std::move(warning_text_);
  warning_text_.clear();
  return text;
}

double VisitTimers::next_due_in(double now) const {
  double due = inactivity_limit_ - idle_seconds(now) + past_threshold;
  // The next time warning not yet armed.
  const double left = time_left(now);
  for (const Warning& w : warnings) {
    if (left >= w.below) due = std::min(due, left - w.below + past_threshold);
  }
  return std::max(due, past_threshold);
}

}  // namespace term
