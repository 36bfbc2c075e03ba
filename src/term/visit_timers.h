// The visit's timers as a pure rule: the caller's inactivity, the time left with its
// warnings, and the moment the next of them falls due.
// Every question takes the clock reading `now`; nothing here reads a clock or does I/O.
// Readings are seconds since midnight, and one midnight in between is allowed for.
#pragma once

#include <string>

namespace term {

// What one poll of the timers finds.
enum class TimerEvent {
  none,                // nothing to do now; a five- or two-minute warning may wait to be shown
  inactivity_timeout,  // nobody has typed for longer than the limit
  warning_now,         // the one-minute warning, to be shown at once
  time_expired,        // the expiry warning, to be shown before the visit ends
};

// The warning levels shown at once, whatever the caller is typing; the five- and
// two-minute ones (levels 2 and 3) wait for an empty answer.
inline constexpr int one_minute_level = 4;
inline constexpr int expired_level = 5;

class VisitTimers {
 public:
  static constexpr double default_inactivity_limit = 300;

  // Seconds without a key before the caller is dropped.
  void set_inactivity_limit(double seconds) { inactivity_limit_ = seconds; }
  double inactivity_limit() const { return inactivity_limit_; }

  // The door host's start time and the caller's allowance in the door.
  void set_door_start(double door_start_time) { door_start_time_ = door_start_time; }
  void set_time_limit(double door_time_limit) { door_time_limit_ = door_time_limit; }
  // An accepted key, or the start of a wait or a chat.
  void note_activity(double now) { last_activity_ = now; }

  // One poll: the inactivity limit first, then the most urgent warning not yet armed.
  TimerEvent check(double now);
  // Seconds from `now` until a poll could find a timer run out or a warning armed.
  double next_due_in(double now) const;

  bool warning_pending() const { return warning_pending_; }
  // Hands over the armed warning's text, which stays pending until warning_shown().
  std::string take_warning_text();
  void warning_shown() { warning_pending_ = false; }

  double door_start_time() const { return door_start_time_; }
  double door_time_limit() const { return door_time_limit_; }
  int warning_level() const { return warning_level_; }
  double time_in_door(double now) const;
  double idle_seconds(double now) const;
  double time_left(double now) const { return door_time_limit_ - time_in_door(now); }

 private:
  double inactivity_limit_ = default_inactivity_limit;
  double door_start_time_ = 0;
  double door_time_limit_ = 0;
  double last_activity_ = 0;
  int warning_level_ = 0;  // 0, then 2 to 5; never goes down
  bool warning_pending_ = false;
  std::string warning_text_;
};

}  // namespace term
