// The façade's own routines: each output first notices the sysop's keys, keeps the
// clock current and checks the carrier, then lets the output part write; the timers'
// findings are turned into the lines the caller sees and the ends of the visit.
#include "term/terminal.h"

#include <algorithm>

#include "term/visit_end.h"

namespace term {

Terminal::Terminal(Devices devices)
    : devices_(devices),
      output_(devices.screen, devices.display),
      input_(*this, output_, timers_, keys_, devices),
      keys_(*this, output_, timers_, input_, devices) {}

void Terminal::set_caller(std::string first_name, std::string last_name) {
  status_.set_caller(std::move(first_name), std::move(last_name));
}

void Terminal::set_program(std::string name, std::string version) {
  status_.set_program(std::move(name), std::move(version));
}

void Terminal::show_line() {
  keys_.notice();
  update_clock();
  check_carrier();
  output_.write_output_line(true);
}

void Terminal::show_text() {
  keys_.notice();
  check_carrier();
  output_.write_output_line(false);
}

void Terminal::clear_screen() {
  auto& screen = devices_.screen;
  screen.set_scroll_region(1, 25);
  set_output_line("\f");
  show_line();
  screen.set_scroll_region(1, 25);
  if (!display_on() && !local_mode()) return;
  status_.draw(screen, platform::time_text(now()));
  color_yellow();
  present();
}

void Terminal::update_clock() {
  if (!display_on() && !local_mode()) return;
  if (!status_.update_clock(devices_.screen, platform::time_text(now()))) return;
  // Restores a colour for the local screen, and replaces the caller's colour too.
  if (waiting_for_answer()) {
    color_cyan();
  } else {
    color_yellow();
  }
}

void Terminal::check_timers() {
  update_clock();
  // A local caller whose terminal hangs up leaves as if the time were up, so the
  // wallet is kept; a remote caller's hang-up is a lost carrier (check_carrier).
  auto& signals = devices_.signals;
  if (signals.terminate_received() || (local_mode() && signals.hangup_received())) throw LeaveDoor{};
  switch (timers_.check(now())) {
    case TimerEvent::none:
      return;
    case TimerEvent::inactivity_timeout:
      inactivity_timeout();
      return;
    case TimerEvent::warning_now:
      show_warning();
      return;
    case TimerEvent::time_expired:
      show_warning();
      throw LeaveDoor{};
  }
}

void Terminal::inactivity_timeout() {
  show_line();
  show_line();
  color_red();
  add_bell();
  set_output_line("Keyboard timeout after five minutes . . .");
  show_line();
  show_line();
  throw LeaveDoor{};
}

void Terminal::show_warning() {
  if (!timers_.warning_pending()) return;
  show_line();
  color_red();
  add_bell();
  set_output_line(timers_.take_warning_text());
  show_line();
  timers_.warning_shown();
}

void Terminal::check_carrier() {
  if (!output_.sends_to_line()) return;
  if (devices_.signals.hangup_received()) throw CarrierLost{};
  if (output_.modem_status() < platform::carrier_threshold) throw CarrierLost{};
}

void Terminal::pause(double seconds) {
  present();
  const double start = now();
  for (;;) {
    const double passed = platform::elapsed_since(start, now());
    if (passed >= seconds) break;
    devices_.clock.sleep(std::min(seconds - passed, 1.0));
  }
}

}  // namespace term
