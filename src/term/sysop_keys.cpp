// The sysop's function keys: F8 sends the caller back to the BBS, F9 hides and shows
// the local display, F10 opens a chat that Esc closes. A key is noticed whenever the
// local keyboard is polled and at every output; ordinary keys wait for the next read.
#include "term/line_retry.h"
#include "term/terminal.h"
#include "term/visit_end.h"

namespace term {

void Terminal::enable_sysop_keys() {
  f8_enabled_ = true;
  f9_enabled_ = true;
}

void Terminal::notice_sysop_keys() {
  for (;;) {
    std::string key = dev_.keyboard.poll_key();
    if (key.empty()) return;
    if (key.size() == 2 && key[0] == '\0') {
      const char scan = key[1];
      const bool live = (scan == platform::scan_f8 && f8_enabled_) ||
                        (scan == platform::scan_f9 && f9_enabled_) ||
                        (scan == platform::scan_f10 && f10_enabled_ && !local_mode);
      if (live) {
        run_sysop_key(scan);
        continue;
      }
    }
    pending_keys_.push_back(std::move(key));
  }
}

void Terminal::run_sysop_key(char scan) {
  if (scan == platform::scan_f8) throw SysopReturn{};
  if (scan == platform::scan_f10) {
    start_chat();
    return;
  }
  // F9 pressed while its own handler runs is held back and acted on afterwards; F10
  // is switched off for the whole chat, so a press during one is lost.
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

void Terminal::toggle_display() {
  auto& screen = dev_.screen;
  if (!display_on) {
    display_on = true;
    clear_screen();
    screen.write("Display ON");
    screen.new_line();
    screen.new_line();
  } else {
    display_on = false;
    screen.set_scroll_region(1, 25);
    screen.clear_all();
  }
  present();
}

void Terminal::start_chat() {
  last_activity = now();
  f10_enabled_ = false;
  color_white();
  add_bell();
  output_line = "\r\nSysop CHAT active at " + platform::time_text(now()).substr(0, 5);
  show_line();
  show_line();
  chat_active = true;
  color_cyan();
  chat_loop();
}

void Terminal::chat_loop() {
  for (;;) {
    const KeySource source = next_remote_key();
    if (source == KeySource::none) continue;
    // Only the sysop ends a chat; the caller's Esc is an ignored key.
    if (source == KeySource::console && last_key == "\x1b") {
      end_chat();
      return;
    }
    key_step();
  }
}

void Terminal::end_chat() {
  color_white();
  output_line = "\r\nSysop CHAT ended at " + platform::time_text(now()).substr(0, 5);
  show_line();
  show_line();
  output_line = "The DOOR program has been resumed . . .";
  show_line();
  show_line();
  answer.clear();
  chat_active = false;
}

}  // namespace term
