// Every line goes to the caller with its ANSI colour and to the local screen in the
// matching PC colour.
#include "term/output.h"

#include <iterator>

namespace term {
namespace {

struct ColourInfo {
  int foreground;
  const char* sequence;  // after ESC
};

constexpr ColourInfo colours[] = {
    {9, "[1;34;40m"},   // blue
    {10, "[1;32;40m"},  // green
    {11, "[1;36;40m"},  // cyan
    {12, "[1;31;40m"},  // red
    {14, "[1;33;40m"},  // yellow
    {15, "[1;37;40m"},  // white
};
static_assert(std::size(colours) == colour_count, "one entry per Colour, in its order");

constexpr char esc = '\x1b';
// The local screen's cursor-left, which the screen model renders.
constexpr std::string_view erase_on_screen = "\x1d \x1d";

}  // namespace

Output::Output(platform::ScreenModel& screen, platform::Display& display)
    : screen_(screen), display_(display) {
  set_ansi(false);
}

void Output::set_ansi(bool ansi) {
  for (int i = 0; i < colour_count; ++i)
    colour_table_[i] = ansi ? esc + std::string(colours[i].sequence) : "";
  echo_colour_ = colour_table_[static_cast<int>(Colour::cyan)];
  current_colour_ = colour_table_[static_cast<int>(Colour::yellow)];
}

void Output::set_colour(Colour colour) {
  screen_.set_colour(colours[static_cast<int>(colour)].foreground, 0);
  current_colour_ = colour_table_[static_cast<int>(colour)];
}

void Output::finish_line(bool line_end, bool shown) {
  if (shown) {
    screen_.write(output_line_);
    if (line_end) screen_.new_line();
  }
  output_line_.clear();
  current_colour_.clear();
  set_colour(Colour::yellow);
  present();
}

std::string Output::echo_for_caller(std::string_view key, bool chat_line_end) const {
  return echo_colour_ + std::string(key) + (chat_line_end ? "\n" : "");
}

void Output::echo_locally(std::string_view key) {
  if (!display_on_) return;
  if (key == "\r") {
    screen_.new_line();
  } else {
    screen_.write(key);
  }
  present();
}

void Output::erase_locally() {
  if (!display_on_ && !local_mode_) return;
  screen_.write(erase_on_screen);
  present();
}

void Output::answer_ended() {
  output_line_.clear();
  current_colour_.clear();
}

void Output::show_local_line(std::string_view text) {
  screen_.write(text);
  screen_.new_line();
  present();
}

}  // namespace term
