// Dual output: the output line, the colours and everything written to the two sides,
// the caller's line with its retry and the sysop's local screen. It decides where a
// write goes (local mode, the display flag, a line not yet open or given up) and
// falls back to yellow after every output. The checks that precede an output (the
// carrier, the sysop's keys, the clock) are the terminal's; this part only writes.
#pragma once

#include <string>
#include <string_view>

#include "platform/console/screen_model.h"
#include "platform/line/serial_line.h"

namespace term {

enum class Colour { blue, green, cyan, red, yellow, white };
inline constexpr int colour_count = 6;

class Output {
 public:
  Output(platform::ScreenModel& screen, platform::Display& display);

  // --- where output goes
  void set_local_mode(bool local) { local_mode_ = local; }
  bool local_mode() const { return local_mode_; }
  void set_display(bool on) { display_on_ = on; }
  bool display_on() const { return display_on_; }
  // The opened line (owned by the door host), or none.
  void attach_line(platform::SerialLine* line) { line_ = line; }
  bool port_open() const { return line_ != nullptr; }
  // After the line's retries are used up nothing more is sent to it, so that the
  // failure report, the saving of the wallet and the log still happen.
  void give_up_line() { line_given_up_ = true; }
  bool sends_to_line() const { return !local_mode_ && line_ != nullptr && !line_given_up_; }
  bool shows_locally() const { return display_on_ || local_mode_ || line_ == nullptr || line_given_up_; }
  int comm_failures() const { return comm_failures_; }

  // --- colours
  // Fills the colour table with the ANSI sequences, or empties it.
  void set_ansi(bool ansi);
  void set_colour(Colour colour);
  // Appends BEL to the current colour, so the caller's terminal beeps ahead of the line.
  void add_bell() { current_colour_ += '\a'; }
  void clear_current_colour() { current_colour_.clear(); }
  const std::string& current_colour() const { return current_colour_; }

  // --- the output line
  void set_output_line(std::string text) { output_line_ = std::move(text); }
  const std::string& output_line() const { return output_line_; }
  // Shows the output line on both sides, with or without the line end, then empties
  // it and the current colour and chooses yellow.
  void write_output_line(bool line_end);

  // --- typed keys
  // A key accepted by a wait, shown on both sides; in a chat Enter also ends the line.
  void echo(std::string_view key, bool chat_line_end);
  // The last typed character erased on both screens.
  void erase();
  // The line end that closes an answer, without a colour of its own.
  void end_answer();

  // --- the sysop's screen
  // A line for the sysop alone: written on the local screen, never sent.
  void show_local_line(std::string_view text);
  // Shows the local screen on the sysop's terminal.
  void present() { display_.present(screen_); }

  // --- the caller's line; a line failure is tried again up to nine times a visit
  void send(std::string_view bytes, bool line_end);
  int chars_waiting();
  int read_char();
  int modem_status();
  // The descriptor that poll() watches for the caller's input.
  int line_poll_fd() const { return line_->poll_fd(); }

 private:
  template <class Op>
  auto on_line(Op&& op) -> decltype(op());

  platform::ScreenModel& screen_;
  platform::Display& display_;
  bool local_mode_ = true;
  bool display_on_ = true;
  platform::SerialLine* line_ = nullptr;
  bool line_given_up_ = false;
  int comm_failures_ = 0;
  std::string colour_table_[colour_count];  // the ANSI sequence of each colour, or none
  std::string echo_colour_;
  std::string current_colour_;
  std::string output_line_;
};

}  // namespace term
