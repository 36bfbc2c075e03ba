// The sysop's console on a real terminal through ncursesw: shows the PC screen model with
// code page 437 glyphs and the 16 PC colours, and reads the sysop's keys as the PC gave
// them. One at a time per process; the terminal is restored by the destructor, and by a
// handler if the door dies of a fatal signal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/screen/keyboard.h"
#include "platform/screen/screen_model.h"

namespace platform {

class CursesConsole : public Display, public Keyboard {
 public:
  // Takes over the terminal on standard input and output. Throws RuntimeFailure when
  // curses cannot start on it (an unknown TERM, say).
  CursesConsole();
  ~CursesConsole() override;
  CursesConsole(const CursesConsole&) = delete;
  CursesConsole& operator=(const CursesConsole&) = delete;

  // Whether there is a terminal to take over: standard input and output both are one.
  static bool usable();

  // A line shown besides the screen (a watcher names its node there): on a 26th row
  // when the terminal has one, else in the terminal's title where it has one. A row too
  // narrow for `title` and `tail` keeps the tail's end: a path's end names the node.
  void set_title(std::string title, std::string tail = {});

  // Draws the model; a terminal smaller than it is told so on its last row.
  void present(ScreenModel& screen) override;
  std::string poll_key() override;
  int poll_fd() const override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
