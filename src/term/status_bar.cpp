// Column 80 of both rows stays unwritten, so that writing the bar never scrolls the
// screen; the clock is drawn with the scroll region at rows 1 to 24 for the same reason.
#include "term/status_bar.h"

#include "term/screen_geometry.h"

namespace term {
namespace {

constexpr int clock_col = 74;

}  // namespace

void StatusBar::set_caller(std::string first_name, std::string last_name) {
  caller_first_name_ = std::move(first_name);
  caller_last_name_ = std::move(last_name);
}

void StatusBar::set_program(std::string name, std::string version) {
  program_name_ = std::move(name);
  program_version_ = std::move(version);
}

void StatusBar::draw(platform::ScreenModel& screen, const std::string& clock_text) const {
  screen.locate(bar_row, 1);
  screen.set_colour(0, 15);
  screen.write(std::string(bar_width, ' '));

  std::string program = program_name_ + " " + program_version_;
  if (network_mode_) program += "  Network";
  int centre = (bar_width - static_cast<int>(program.size())) / 2;

  screen.locate(bar_row, 2);
  screen.write(caller_first_name_ + " " + caller_last_name_);
  if (screen.cursor_col() > centre) centre = screen.cursor_col() + 1;
  screen.locate(bar_row, centre);
  screen.write(program);
  screen.locate(bar_row, 60);
  screen.write("(" + speed_text_ + ")");
  screen.locate(bar_row, 68);
  screen.write(start_time_text_.substr(0, 5));
  screen.locate(bar_row, clock_col);
  screen.write(clock_text.substr(0, 5));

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

  screen.set_scroll_region(first_row, last_output_row);
  screen.locate(first_row, 1);
}

bool StatusBar::update_clock(platform::ScreenModel& screen, const std::string& clock_text) {
  if (clock_text == shown_time_) return false;
  if (shown_time_.size() >= 5 && clock_text.compare(3, 2, shown_time_, 3, 2) == 0) return false;
  const int row = screen.cursor_row();
  const int col = screen.cursor_col();
  screen.set_scroll_region(first_row, bar_row);
  shown_time_ = clock_text;
  screen.locate(bar_row, clock_col);
  screen.set_colour(0, 15);
  screen.write(clock_text.substr(0, 5));
  screen.set_scroll_region(first_row, last_output_row);
  screen.locate(row, col);
  return true;
}

}  // namespace term
