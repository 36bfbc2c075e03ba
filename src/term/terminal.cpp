// The façade's own routines: each output first takes in the sysop's keys, keeps the
// clock current and checks the carrier (the keys and the line's carrier as often as the
// waiter finds a look due), then the output's bytes go to the line and its text to the
// local screen. An output only writes: a sysop key taken in there is a request that the
// loop acts on between two steps, once the output is out. The watch's findings are
// turned into the lines the caller sees and the ends of the visit.
#include "term/terminal.h"

#include <algorithm>

#include "term/screen_geometry.h"
#include "term/visit_end.h"

namespace term {

Terminal::Terminal(Devices devices, const platform::FileSystem& files)
    : devices_(devices), files_(files), output_(devices.screen, devices.display) {}

void Terminal::set_up_caller(const CallerSetup& setup) {
  output_.set_display(setup.display_on);
  output_.set_ansi(setup.ansi);
  timers_.set_time_limit(setup.door_time_limit);
  given_screen_ = setup.screen;
  status_.set_caller(setup.first_name, setup.last_name);
}

void Terminal::set_program(std::string name, std::string version) {
  status_.set_program(std::move(name), std::move(version));
}

platform::ScreenSize Terminal::caller_screen() {
  if (local_mode()) return {};
  if (given_screen_) return *given_screen_;
  return line_.screen_size().value_or(platform::ScreenSize{});
}

void Terminal::show_line() {
  const bool look = devices_.waiter.look_due();
  if (look) take_console_keys();
  update_clock();
  check_carrier(look);
  write_output_line(true);
}

void Terminal::show_text() {
  const bool look = devices_.waiter.look_due();
  if (look) take_console_keys();
  check_carrier(look);
  write_output_line(false);
}

void Terminal::write_output_line(bool line_end) {
  // Colour, text and line end leave in one write; the channel adds its CR.
  if (sends_to_line()) line_.send(std::span<const std::string_view>(output_.for_caller(line_end)), line_end);
  output_.finish_line(line_end, shows_locally());
}

void Terminal::clear_screen() {
  auto& screen = devices_.screen;
  screen.set_scroll_region(first_row, last_row);
  set_output_line("\f");
  show_line();
  screen.set_scroll_region(first_row, last_row);
  if (!display_on() && !local_mode()) return;
  status_.draw(screen, platform::time_text(now()));
  color_yellow();
  present();
}

void Terminal::update_clock() {
  if (!display_on() && !local_mode()) return;
  if (!status_.update_clock(devices_.screen, platform::time_text(now()))) return;
  // Restores a colour for the local screen, and replaces the caller's colour too.
  if (waiting_for_answer_) {
    color_cyan();
  } else {
    color_yellow();
  }
}

Seen Terminal::seen(bool caller_char) {
  auto& signals = devices_.signals;
  // A local caller whose terminal hangs up leaves as if the time were up, so the
  // wallet is kept; a remote caller's hang-up is a lost carrier (check_carrier).
  return Seen{now(), caller_char, signals.terminate_received(), local_mode() && signals.hangup_received()};
}

void Terminal::check_timers() {
  update_clock();
  act_on(watch(seen(false), timers_));
}

void Terminal::act_on(Happening happening) {
  switch (happening) {
    case Happening::leave_requested:
      throw LeaveDoor{};
    case Happening::inactivity_timeout:
      inactivity_timeout();
      return;
    case Happening::warning_now:
      show_warning();
      return;
    case Happening::time_expired:
      show_warning();
      throw LeaveDoor{};
    case Happening::caller_key:
    case Happening::quiet:
      return;
  }
}

std::string Terminal::minutes_words(int minutes) {
  // Spelt out as the five of the door's own line, the small ones at least.
  static constexpr const char* words[] = {"zero", "one",   "two",   "three", "four", "five",
                                          "six",  "seven", "eight", "nine",  "ten"};
  const std::string count = minutes >= 0 && minutes <= 10 ? words[minutes] : std::to_string(minutes);
  return count + (minutes == 1 ? " minute" : " minutes");
}

void Terminal::set_inactivity_minutes(int minutes) {
  timers_.set_inactivity_limit(60.0 * minutes);
  timeout_text_ = "Keyboard timeout after " + minutes_words(minutes) + " . . .";
}

void Terminal::inactivity_timeout() {
  show_line();
  show_line();
  color_red();
  add_bell();
  set_output_line(timeout_text_);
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

void Terminal::check_carrier(bool ask_line) {
  if (!sends_to_line()) return;
  // Between two looks a line that has lost its caller drops what it is sent.
  const bool lost = devices_.signals.hangup_received() || (ask_line && !line_.carrier());
  if (!lost) return;
  // A host that stops a node asks the door to end and takes the line away with it,
  // SIGHUP and all: that is the ending it asked for, not a caller who hung up, so the
  // leaving goes on for the local screen alone and the wallet is saved.
  if (devices_.signals.terminate_received()) {
    line_.give_up();
    return;
  }
  throw CarrierLost{};
}

void Terminal::notice_sysop_keys() {
  take_console_keys();
  act_on_sysop_keys();
}

void Terminal::take_console_keys() {
  for (;;) {
    std::string key = devices_.keyboard.poll_key();
    if (key.empty()) return;
    const SysopKey sysop_key = keys_.live_key(key, local_mode());
    if (sysop_key == SysopKey::none) {
      queued_keys_.push_back(std::move(key));
    } else {
      keys_.press(sysop_key);
    }
  }
}

void Terminal::act_on_sysop_keys() {
  // A handler's output takes in keys too: a request that comes during a handler, even
  // of the handler's own key, waits until the handler has ended.
  for (SysopKey key = keys_.next_press(in_remote_wait_); key != SysopKey::none;
       key = keys_.next_press(in_remote_wait_)) {
    switch (key) {
      case SysopKey::send_back:
        throw SysopReturn{};
      case SysopKey::chat:
        open_chat();
        break;
      case SysopKey::toggle_display:
        toggle_display();
        break;
      case SysopKey::none:
        break;
    }
  }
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
