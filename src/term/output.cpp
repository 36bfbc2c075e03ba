// Dual output: every line goes to the caller with its ANSI colour and to the local
// screen in the matching PC colour. Every output falls back to yellow afterwards.
#include <algorithm>
#include <utility>

#include "term/line_retry.h"
#include "term/terminal.h"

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

}  // namespace

Terminal::Terminal(Devices devices) : dev_(devices) {
  set_ansi(false);
}

void Terminal::set_ansi(bool ansi) {
  for (int i = 0; i < 6; ++i) colour_table_[i] = ansi ? std::string("\x1b") + colours[i].sequence : "";
  echo_colour_ = colour_table_[static_cast<int>(Colour::cyan)];
  current_colour_ = colour_table_[static_cast<int>(Colour::yellow)];
}

void Terminal::set_colour(Colour colour) {
  apply_local_colour(colour);
  current_colour_ = colour_table_[static_cast<int>(colour)];
}

void Terminal::apply_local_colour(Colour colour) {
  local_colour_ = colour;
  dev_.screen.set_colour(colours[static_cast<int>(colour)].foreground, 0);
}

void Terminal::attach_line(platform::SerialLine* line) {
  line_ = line;
  port_open = line != nullptr;
}

void Terminal::send(std::string_view bytes, bool line_end) {
  // A retry sends only what the failed attempt left, never again what went out.
  bool retry = false;
  on_line([&] {
    if (std::exchange(retry, true)) {
      line_->finish_send();
    } else {
      line_->send(bytes, line_end);
    }
  });
}

void Terminal::local_write(std::string_view text) {
  dev_.screen.write(text);
}

void Terminal::after_output() {
  output_line.clear();
  current_colour_.clear();
  color_yellow();
  present();
}

void Terminal::show_line() {
  notice_sysop_keys();
  update_clock();
  if (sends_to_line()) {
    check_carrier();
    // Colour, text and line end leave in one write; the channel adds its CR.
    send(current_colour_ + output_line + "\r\n", true);
  }
  if (shows_locally()) {
    local_write(output_line);
    dev_.screen.new_line();
  }
  after_output();
}

void Terminal::show_text() {
  notice_sysop_keys();
  if (sends_to_line()) {
    check_carrier();
    send(current_colour_ + output_line, false);
  }
  if (shows_locally()) local_write(output_line);
  after_output();
}

void Terminal::show_local_line(std::string_view text) {
  local_write(text);
  dev_.screen.new_line();
  present();
}

void Terminal::present() {
  dev_.display.present(dev_.screen);
}

void Terminal::pause(double seconds) {
  present();
  const double start = now();
  for (;;) {
    const double passed = platform::elapsed_since(start, now());
    if (passed >= seconds) break;
    dev_.clock.sleep(std::min(seconds - passed, 1.0));
  }
}

}  // namespace term
