// The sysop's key handlers: F9 hides and shows the local display, F10 runs a chat,
// which is the wait loop in its chat mode until the sysop's Esc.
#include "term/screen_geometry.h"
#include "term/terminal.h"

namespace term {

void Terminal::toggle_display() {
  auto& screen = devices_.screen;
  if (!display_on()) {
    output_.set_display(true);
    clear_screen();
    screen.write("Display ON");
    screen.new_line();
    screen.new_line();
  } else {
    output_.set_display(false);
    screen.set_scroll_region(first_row, last_row);
    screen.clear_all();
  }
  present();
}

void Terminal::start_chat() {
  timers_.note_activity(now());
  keys_.chat_started();
  color_white();
  add_bell();
  set_output_line("\r\nSysop CHAT active at " + platform::time_text(now()).substr(0, 5));
  show_line();
  show_line();
  editor_.set_chat(true);
  color_cyan();
  run_wait(true);
  end_chat();
}

void Terminal::end_chat() {
  color_white();
  set_output_line("\r\nSysop CHAT ended at " + platform::time_text(now()).substr(0, 5));
  show_line();
  show_line();
  set_output_line("The DOOR program has been resumed . . .");
  show_line();
  show_line();
  // The answer the interrupted wait had collected is dropped.
  editor_.clear();
  editor_.set_chat(false);
}

}  // namespace term
