// The timers polled while the door waits: inactivity, the caller's time left with its
// warnings, and the carrier. Ending the visit unwinds to the visit driver.
#include "term/line_retry.h"
#include "term/terminal.h"
#include "term/visit_end.h"

namespace term {
namespace {

struct Warning {
  int level;
  double below;
  const char* text;
};

// Tested from the most urgent down.
constexpr Warning warnings[] = {
    {5, 1, "Sorry but your time has expired!"},
    {4, 61, "CAUTION: [1] minute remaining before time expires ..."},
    {3, 121, "CAUTION: [2] minutes remaining before time expires ..."},
    {2, 301, "CAUTION: [5] minutes remaining before time expires ..."},
};

// A modem status reading below this has lost its carrier; 127 itself passes.
constexpr int carrier_threshold = 127;

}  // namespace

void Terminal::check_timers() {
  update_clock();
  // A local caller whose terminal hangs up leaves as if the time were up, so the
  // wallet is kept; a remote caller's hang-up is a lost carrier (check_carrier).
  if (dev_.signals.terminate_received() || (local_mode && dev_.signals.hangup_received())) throw LeaveDoor{};
  const double t = now();
  timers.time_in_door = platform::elapsed_since(timers.door_start_time, t);
  timers.idle_seconds = platform::elapsed_since(last_activity, t);
  if (timers.idle_seconds > inactivity_limit) inactivity_timeout();
  time_left_step();
  if (timers.warning_pending) {
    if (timers.warning_level == 4) {
      show_warning();
    } else if (timers.warning_level == 5) {
      show_warning();
      throw LeaveDoor{};
    }
  }
}

void Terminal::time_left_step() {
  timers.time_left = timers.door_time_limit - timers.time_in_door;
  for (const Warning& w : warnings) {
    if (timers.time_left < w.below && w.level > timers.warning_level) {
      timers.warning_pending = true;
      timers.warning_text = w.text;
      timers.warning_level = w.level;
      return;
    }
  }
}

void Terminal::inactivity_timeout() {
  show_line();
  show_line();
  color_red();
  add_bell();
  output_line = "Keyboard timeout after five minutes . . .";
  show_line();
  show_line();
  throw LeaveDoor{};
}

void Terminal::show_warning() {
  if (!timers.warning_pending) return;
  show_line();
  color_red();
  add_bell();
  output_line = timers.warning_text;
  timers.warning_text.clear();
  show_line();
  timers.warning_pending = false;
}

void Terminal::check_carrier() {
  if (!sends_to_line()) return;
  if (dev_.signals.hangup_received()) throw CarrierLost{};
  const int reading = on_line([&] { return line_->modem_status(); });
  if (reading < carrier_threshold) throw CarrierLost{};
}

}  // namespace term
