// The few ways the table speaks: a line in the current colour (yellow after any
// output) or in a chosen one, and a question whose prompt shows in a chosen colour.
// Each goes through the terminal's output line, so a colour covers exactly one output.
#pragma once

#include <string>
#include <utility>

#include "term/terminal.h"

namespace table {

inline void show(term::Terminal& terminal, std::string text) {
  terminal.set_output_line(std::move(text));
  terminal.show_line();
}

inline void show(term::Terminal& terminal, term::Colour colour, std::string text) {
  terminal.set_colour(colour);
  show(terminal, std::move(text));
}

// Shows whatever the output line holds, which is nothing between the table's lines.
inline void blank_line(term::Terminal& terminal) {
  terminal.show_line();
}

inline const std::string& ask(term::Terminal& terminal, term::Colour colour, std::string prompt) {
  terminal.set_colour(colour);
  terminal.set_output_line(std::move(prompt));
  terminal.read_answer();
  return terminal.answer();
}

}  // namespace table
