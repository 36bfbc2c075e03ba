// What the game sees of the terminal: a line, a piece of a line, a question and a colour,
// with the screens it clears and the files it shows. A colour covers exactly the next
// output; every output falls back to yellow. The door host and the sysop's keys set the
// rest of the terminal up; the game never sees those.
#pragma once

#include <string>
#include <string_view>

#include "term/colour.h"

namespace term {

class Talk {
 public:
  // The colour of the next output alone.
  virtual void set_colour(Colour colour) = 0;
  // `text` on both sides, and the line ends.
  virtual void show_line(std::string_view text) = 0;
  // `text` on both sides; the next output goes on after it on the same line.
  virtual void show_text(std::string_view text) = 0;
  // `prompt` shown as show_text shows it, then one line from the caller or the sysop,
  // as typed; it stays until the next question.
  virtual const std::string& ask(std::string_view prompt) = 0;
  // Both screens cleared, and the sysop's bar drawn again.
  virtual void clear_screen() = 0;
  // The text file `name`, page by page.
  virtual void show_file(const std::string& name) = 0;
  // The time of day, in seconds since midnight.
  virtual double now() = 0;

 protected:
  ~Talk() = default;
};

}  // namespace term
