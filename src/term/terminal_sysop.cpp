// What the sysop's requests do: F9 hides and shows the local display; F10 switches the
// wait loop into its chat mode, and the sysop's Esc switches it back. Neither runs a
// loop of its own: the wait goes round in the chat until the Esc.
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

void Terminal::open_chat() {
  timers_.note_activity(now());
  keys_.chat_started();
  color_white();
  add_bell();
  set_output_line("\r\nSysop CHAT active at " + platform::time_text(now()).substr(0, 5));
  show_line();
  show_line();
  editor_.set_chat(true);
  color_cyan();
}

void Terminal::close_chat() {
  color_white();
  set_output_line("\r\nSysop CHAT ended at " + platform::time_text(now()).substr(0, 5));
  show_line();
  show_line();
  set_output_line("The DOOR program has been resumed . . .");
  show_line();
  show_line();
  // The wait goes on with an empty answer, and without its prompt again.
  editor_.clear();
  editor_.set_chat(false);
}

}  // namespace term
