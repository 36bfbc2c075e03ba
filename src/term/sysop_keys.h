// The sysop's function keys: F8 sends the caller back to the BBS, F9 hides and shows
// the local display, F10 opens a chat that Esc closes. A key is noticed whenever the
// local keyboard is polled and at every output; other keys wait for the next read.
#pragma once

#include "term/devices.h"

namespace term {

class Terminal;
class Output;
class LineInput;
class VisitTimers;

class SysopKeys {
 public:
  SysopKeys(Terminal& terminal, Output& output, VisitTimers& timers, LineInput& input, Devices devices);

  // F8 and F9, once the port is chosen; they stay on.
  void enable();
  void disable_return() { f8_enabled_ = false; }
  // F10, at the start of every wait for a caller on the line.
  void allow_chat() { f10_enabled_ = true; }

  // Reads waiting console keys, runs the live sysop keys, keeps the others for a wait.
  void notice();
  void toggle_display();
  void start_chat();

 private:
  void run(char scan);
  void end_chat();

  Terminal& terminal_;
  Output& output_;
  VisitTimers& timers_;
  LineInput& input_;
  Devices devices_;
  bool f8_enabled_ = false;
  bool f9_enabled_ = false;
  bool f10_enabled_ = false;
  bool running_f9_ = false;
  bool held_f9_ = false;
};

}  // namespace term
