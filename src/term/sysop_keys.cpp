// F9 pressed while its own handler runs is held back and acted on afterwards; F10 is
// switched off for the whole chat, so a press during one is lost. F8 unwinds to the
// visit driver, which sends the caller back from wherever the door was.
#include "term/sysop_keys.h"

#include "term/line_input.h"
#include "term/output.h"
#include "term/terminal.h"
#include "term/visit_end.h"
#include "term/visit_timers.h"

namespace term {

SysopKeys::SysopKeys(Terminal& terminal, Output& output, VisitTimers& timers, LineInput& input,
                     Devices devices)
    : terminal_(terminal), output_(output), timers_(timers), input_(input), devices_(devices) {}

void SysopKeys::enable() {
  f8_enabled_ = true;
  f9_enabled_ = true;
}

void SysopKeys::notice() {
  for (;;) {
    std::string key = devices_.keyboard.poll_key();
    if (key.empty()) return;
    if (key.size() == 2 && key[0] == '\0') {
      const char scan = key[1];
      const bool live = (scan == platform::scan_f8 && f8_enabled_) ||
                        (scan == platform::scan_f9 && f9_enabled_) ||
                        (scan == platform::scan_f10 && f10_enabled_ && !output_.local_mode());
      if (live) {
        run(scan);
        continue;
      }
    }
    input_.queue_console_key(std::move(key));
  }
}

void SysopKeys::run(char scan) {
  if (scan == platform::scan_f8) throw SysopReturn{};
  if (scan == platform::scan_f10) {
    start_chat();
    return;
  }
  if (running_f9_) {
    held_f9_ = true;
    return;
  }
  running_f9_ = true;
  do {
    held_f9_ = false;
    toggle_display();
  } while (held_f9_);
  running_f9_ = false;
}

void SysopKeys::toggle_display() {
  auto& screen = devices_.screen;
  if (!output_.display_on()) {
    output_.set_display(true);
    terminal_.clear_screen();
    screen.write("Display ON");
    screen.new_line();
    screen.new_line();
  } else {
    output_.set_display(false);
    screen.set_scroll_region(1, 25);
    screen.clear_all();
  }
  output_.present();
}

void SysopKeys::start_chat() {
  timers_.note_activity(terminal_.now());
  f10_enabled_ = false;
  terminal_.color_white();
  terminal_.add_bell();
  terminal_.set_output_line("\r\nSysop CHAT active at " + platform::time_text(terminal_.now()).substr(0, 5));
  terminal_.show_line();
  terminal_.show_line();
  input_.begin_chat();
  terminal_.color_cyan();
  input_.chat_wait();
  end_chat();
}

void SysopKeys::end_chat() {
  terminal_.color_white();
  terminal_.set_output_line("\r\nSysop CHAT ended at " + platform::time_text(terminal_.now()).substr(0, 5));
  terminal_.show_line();
  terminal_.show_line();
  terminal_.set_output_line("The DOOR program has been resumed . . .");
  terminal_.show_line();
  terminal_.show_line();
  input_.end_chat();
}

}  // namespace term
