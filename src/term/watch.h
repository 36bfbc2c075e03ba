// The watch over a wait, as a pure rule: given `now` and what the terminal saw on the
// caller's line and in the host's signals, it says what happens next, and how long the
// wait may sleep before anything can. The terminal's loop asks it and acts.
#pragma once

#include "term/visit_timers.h"

namespace term {

enum class Happening {
  leave_requested,     // the host asked the door to end, or a local caller hung up
  caller_key,          // a character from the caller waits to be read
  inactivity_timeout,  // nobody has typed for longer than the limit
  warning_now,         // the one-minute warning, to be shown at once
  time_expired,        // the expiry warning, then the end of the visit
  quiet,               // nothing from the line or the timers: the console is next
};

struct Seen {
  double now;
  bool caller_char;   // a character from the caller waits
  bool terminate;     // the host's request to end
  bool local_hangup;  // a local caller's terminal hung up
};

// A request to end is heard on every pass, so a caller who never stops typing cannot
// keep the door alive; the timers run only on passes without a character waiting.
Happening watch(const Seen& seen, VisitTimers& timers);

// Seconds from `now` until the next thing falls due: the timers, the status clock's
// next minute while a screen shows it, and midnight.
double wake_in(double now, const VisitTimers& timers, bool clock_shown);

}  // namespace term
