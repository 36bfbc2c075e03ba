// termios settings of a caller's terminal: the raw character mode every line uses, the
// speeds a tty can be set to, and a guard that puts a terminal's settings back.
#pragma once

#include <termios.h>

#include <optional>
#include <string_view>

namespace platform {

// The termios rate for a speed in bits per second written as text ("2400"; blanks
// around the digits are allowed, since the caller record pads the field); nothing for
// text that is not a number or a rate that termios cannot express.
std::optional<speed_t> speed_from_text(std::string_view text);

// Character at a time, no echo, no signals from keys, no translation either way, 8
// data bits without parity. The line's own settings (speed, modem lines) are untouched.
void make_raw(termios& settings);

// Holds a terminal's settings from construction and puts them back at restore() or
// destruction. On a descriptor that is not a terminal it does nothing.
class TtyModeGuard {
 public:
  explicit TtyModeGuard(int fd);
  ~TtyModeGuard() { restore(); }
  TtyModeGuard(const TtyModeGuard&) = delete;
  TtyModeGuard& operator=(const TtyModeGuard&) = delete;

  bool is_tty() const { return saved_.has_value(); }
  void restore();

 private:
  int fd_;
  std::optional<termios> saved_;
};

}  // namespace platform
