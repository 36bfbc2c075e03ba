// How the visit ended, and its line in the visit log. The log is the sysop's record of
// visits that went well as much as of those that did not, so a log that cannot be
// written is told on the sysop's report and never fails the visit.
#include <cmath>

#include "door/command_line.h"
#include "door/visit.h"

namespace door {

void Visit::ended(Ending ending) {
  if (ending == Ending::failure || !door_.ending) door_.ending = ending;
}

Ending Visit::terminal_ending() {
  platform::ProcessSignals& signals = machine_.devices.signals;
  if (signals.terminate_received() || (terminal_.local_mode() && signals.hangup_received()))
    return Ending::signal;
  // The timers look at the caller's idleness first, and the time left only after it.
  const term::VisitTimers& timers = terminal_.timers();
  if (timers.idle_seconds(terminal_.now()) > term::VisitTimers::inactivity_limit) return Ending::inactivity;
  return Ending::time;
}

void Visit::write_visit_log() {
  VisitSummary summary;
  summary.node = node_of(door_.config_path);
  summary.caller = trim_trailing_blanks(door_.caller_first_name + " " + door_.caller_last_name);
  platform::Clock& clock = machine_.devices.clock;
  const double now = clock.seconds_since_midnight();
  summary.minutes = static_cast<int>(std::floor(platform::elapsed_since(door_.run_start, now) / 60.0));
  summary.wallet_at_start = door_.wallet_at_start;
  summary.wallet_at_end = door_.wallet_kept;
  summary.ending = door_.ending.value_or(Ending::quit);
  summary.failure_code = door_.last_failure.code;
  try {
    terminal_.files().append_line(visit_log_file, visit_log_line(summary, platform::date_text(clock.today()),
                                                                 platform::time_text(now)));
  } catch (const std::exception& e) {
    door_.visit_log_failure = e.what();
  }
}

}  // namespace door
