// Dual output: the output line, the colours, and what each output means for the two
// sides: the bytes the caller receives and what the sysop's local screen shows. It
// falls back to yellow after every output. Whether the caller's line takes the bytes,
// and the checks that come first (the carrier, the sysop's keys, the clock), are the
// terminal's; this part sends nothing itself.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/screen/screen_model.h"
#include "term/colour.h"

namespace term {

class Output {
 public:
  Output(platform::ScreenModel& screen, platform::Display& display);

  // --- where output goes
  void set_local_mode(bool local) { local_mode_ = local; }
  bool local_mode() const { return local_mode_; }
  void set_display(bool on) { display_on_ = on; }
  bool display_on() const { return display_on_; }

  // --- colours
  // Fills the colour table with the ANSI sequences, or empties it.
  void set_ansi(bool ansi);
  void set_colour(Colour colour);
  // Appends BEL to the current colour, so the caller's terminal beeps ahead of the line.
  void add_bell() { current_colour_ += '\a'; }
  void clear_current_colour() { current_colour_.clear(); }
  const std::string& current_colour() const { return current_colour_; }

  // --- the output line
  // Copied into the line's own room, which stays from line to line.
  void set_output_line(std::string_view text) { output_line_.assign(text); }
  const std::string& output_line() const { return output_line_; }
  // What the caller receives for the output line, in the parts of one write: the
  // colour, the text and, with `line_end`, CR LF (the channel adds its own CR).
  std::array<std::string_view, 3> for_caller(bool line_end) const {
    return {current_colour_, output_line_, line_end ? "\r\n" : ""};
  }
  // Shows the output line locally when `shown`, then empties it and the current
  // colour and chooses yellow.
  void finish_line(bool line_end, bool shown);

  // --- typed keys
  // The echo of an accepted key; in a chat Enter also ends the line.
  std::string echo_for_caller(std::string_view key, bool chat_line_end) const;
  // The local echo follows the display flag alone, also in local mode.
  void echo_locally(std::string_view key);
  // The last typed character erased on the local screen, where it is shown.
  void erase_locally();
  static constexpr std::string_view erase_for_caller = "\b \b";
  // The line end that closes an answer went out without a colour of its own.
  void answer_ended();

  // --- the sysop's screen
  // A line for the sysop alone: written on the local screen, never sent.
  void show_local_line(std::string_view text);
  // Shows the local screen on the sysop's terminal. A screen that nobody sees is not
  // kept up; it catches up when a display shows it again.
  void present() {
    screen_.defer(!display_.shown());
    display_.present(screen_);
  }

 private:
  platform::ScreenModel& screen_;
  platform::Display& display_;
  bool local_mode_ = true;
  bool display_on_ = true;
  std::string colour_table_[colour_count];  // the ANSI sequence of each colour, or none
  std::string echo_colour_;
  std::string current_colour_;
  std::string output_line_;
};

}  // namespace term
