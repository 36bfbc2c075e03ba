// The sysop's status bar on local rows 24 and 25, black on bright white, which the
// game's output (scrolling in rows 1 to 23) never touches. Column 80 stays unwritten
// so that writing the bar never scrolls the screen.
#include "term/terminal.h"

namespace term {
namespace {

constexpr int bar_row = 24;
constexpr int keys_row = 25;
constexpr int bar_width = 79;

}  // namespace

void Terminal::clear_screen() {
  auto& screen = dev_.screen;
  screen.set_scroll_region(1, 25);
  output_line = "\f";
  show_line();
  screen.set_scroll_region(1, 25);
  if (!display_on && !local_mode) return;
  draw_status_rows();
  present();
}

void Terminal::draw_status_rows() {
  auto& screen = dev_.screen;
  screen.locate(bar_row, 1);
  const std::string clock_now = platform::time_text(now());
  screen.set_colour(0, 15);
  screen.write(std::string(bar_width, ' '));

  std::string program = status.program_name + " " + status.program_version;
  if (status.network_mode) program += "  Network";
  int centre = (bar_width - static_cast<int>(program.size())) / 2;

  screen.locate(bar_row, 2);
  screen.write(status.caller_first_name + " " + status.caller_last_name);
  if (screen.cursor_col() > centre) centre = screen.cursor_col() + 1;
  screen.locate(bar_row, centre);
  screen.write(program);
  screen.locate(bar_row, 60);
  screen.write("(" + status.speed_text + ")");
  screen.locate(bar_row, 68);
  screen.write(status.start_time_text.substr(0, 5));
  screen.locate(bar_row, 74);
  screen.write(clock_now.substr(0, 5));

  screen.locate(keys_row, 1);
  screen.write(std::string(bar_width, ' '));
  screen.locate(keys_row, 2);
  screen.write("[F8]=Return to PCBoard");
  screen.locate(keys_row, 27);
  screen.write("[F9]=Display ON/OFF");
  screen.locate(keys_row, 49);
  screen.write("[F10]=Chat ON");
  screen.locate(keys_row, 65);
  screen.write("[Esc]=Chat OFF");

  screen.set_scroll_region(1, 23);
  color_yellow();
  output_line.clear();
  screen.locate(1, 1);
}

void Terminal::update_clock() {
  if (!display_on && !local_mode) return;
  const std::string t = platform::time_text(now());
  if (t == shown_time) return;
  if (shown_time.size() >= 5 && t.compare(3, 2, shown_time, 3, 2) == 0) return;
  auto& screen = dev_.screen;
  const int row = screen.cursor_row();
  const int col = screen.cursor_col();
  screen.set_scroll_region(1, 24);
  shown_time = t;
  screen.locate(bar_row, 74);
  screen.set_colour(0, 15);
  screen.write(t.substr(0, 5));
  screen.set_scroll_region(1, 23);
  screen.locate(row, col);
  // Restores a colour for the local screen, and replaces the caller's colour too.
  if (waiting_for_answer) {
    color_cyan();
  } else {
    color_yellow();
  }
}

}  // namespace term
