// The visit record's line in the visit log, and the terminal's way out told apart in
// the order the terminal looks at them.
#include "door/visit_record.h"

#include <cmath>
#include <exception>

#include "door/command_line.h"

namespace door {

void VisitRecord::caller_known(const std::string& first_name, const std::string& last_name) {
  caller_ = trim_trailing_blanks(first_name + " " + last_name);
}

void VisitRecord::ended(Ending ending) {
  if (ending == Ending::failure || !ending_) ending_ = ending;
}

void VisitRecord::write(const platform::FileSystem& files, platform::Clock& clock, int failure_code) {
  VisitSummary summary;
  summary.node = node_;
  summary.caller = caller_;
  const double now = clock.seconds_since_midnight();
  summary.minutes = static_cast<int>(std::floor(platform::elapsed_since(started_at_, now) / 60.0));
  summary.wallet_at_start = wallet_at_start_;
  summary.wallet_at_end = wallet_kept_;
  summary.ending = ending_.value_or(Ending::quit);
  summary.failure_code = failure_code;
  try {
    files.append_line(visit_log_file,
                      visit_log_line(summary, platform::date_text(clock.today()), platform::time_text(now)));
  } catch (const std::exception& e) {
    write_failure_ = e.what();
  }
}

Ending terminal_ending(term::Terminal& terminal, platform::ProcessSignals& signals) {
  if (signals.terminate_received() || (terminal.local_mode() && signals.hangup_received()))
    return Ending::signal;
  // The timers look at the caller's idleness first, and the time left only after it.
  const term::VisitTimers& timers = terminal.timers();
  if (timers.idle_seconds(terminal.now()) > timers.inactivity_limit()) return Ending::inactivity;
  return Ending::time;
}

}  // namespace door
