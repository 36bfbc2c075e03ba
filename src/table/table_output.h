// The few ways the table speaks: a line in the current colour (yellow after any
// output) or in a chosen one, and a question whose prompt shows in a chosen colour.
// A colour covers exactly one output.
#pragma once

#include <string>
#include <string_view>

#include "term/talk.h"

namespace table {

inline void show(term::Talk& talk, std::string_view text) {
  talk.show_line(text);
}

inline void show(term::Talk& talk, term::Colour colour, std::string_view text) {
  talk.set_colour(colour);
  talk.show_line(text);
}

inline void blank_line(term::Talk& talk) {
  talk.show_line("");
}

inline const std::string& ask(term::Talk& talk, term::Colour colour, std::string_view prompt) {
  talk.set_colour(colour);
  return talk.ask(prompt);
}

}  // namespace table
