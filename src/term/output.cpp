// Every line goes to the caller with its ANSI colour and to the local screen in the
// matching PC colour; before the line is open, output goes to the local screen only.
#include "term/output.h"

#include <iterator>
#include <utility>

#include "platform/os/failure.h"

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

// A line failure is tried again, up to nine times in a visit; the tenth is marked for
// the failure report.
constexpr int comm_retry_limit = 10;

}  // namespace

template <class Op>
auto Output::on_line(Op&& op) -> decltype(op()) {
  for (;;) {
    try {
      return op();
    } catch (platform::RuntimeFailure& failure) {
      if (failure.code() != platform::failure_device_io) throw;
      if (++comm_failures_ < comm_retry_limit) continue;
      failure.comm_retries_exhausted = true;
      throw;
    }
  }
}

Output::Output(platform::ScreenModel& screen, platform::Display& display)
    : screen_(screen), display_(display) {
  set_ansi(false);
}

void Output::set_ansi(bool ansi) {
  for (int i = 0; i < colour_count; ++i)
    colour_table_[i] = ansi ? std::string("\x1b") + colours[i].sequence : "";
  echo_colour_ = colour_table_[static_cast<int>(Colour::cyan)];
  current_colour_ = colour_table_[static_cast<int>(Colour::yellow)];
}

void Output::set_colour(Colour colour) {
  screen_.set_colour(colours[static_cast<int>(colour)].foreground, 0);
  current_colour_ = colour_table_[static_cast<int>(colour)];
}

void Output::write_output_line(bool line_end) {
  // Colour, text and line end leave in one write; the channel adds its CR.
  if (sends_to_line()) send(current_colour_ + output_line_ + (line_end ? "\r\n" : ""), line_end);
  if (shows_locally()) {
    screen_.write(output_line_);
    if (line_end) screen_.new_line();
  }
  output_line_.clear();
  current_colour_.clear();
  set_colour(Colour::yellow);
  present();
}

void Output::echo(std::string_view key, bool chat_line_end) {
  if (sends_to_line()) send(echo_colour_ + std::string(key) + (chat_line_end ? "\n" : ""), chat_line_end);
  // The local echo follows the display flag alone, also in local mode.
  if (display_on_) {
    if (key == "\r") {
      screen_.new_line();
    } else {
      screen_.write(key);
    }
    present();
  }
}

void Output::erase() {
  if (display_on_ || local_mode_) {
    screen_.write("\x1d \x1d");
    present();
  }
  if (sends_to_line()) send("\b \b", false);
}

void Output::end_answer() {
  if (!sends_to_line()) return;
  send("\r\n", true);
  output_line_.clear();
  current_colour_.clear();
}

void Output::show_local_line(std::string_view text) {
  screen_.write(text);
  screen_.new_line();
  present();
}

void Output::send(std::string_view bytes, bool line_end) {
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

int Output::chars_waiting() {
  if (!sends_to_line()) return 0;
  return on_line([&] { return line_->chars_waiting(); });
}

int Output::read_char() {
  return on_line([&] { return line_->read_char(); });
}

int Output::modem_status() {
  return on_line([&] { return line_->modem_status(); });
}

}  // namespace term
