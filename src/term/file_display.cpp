// Whole text files shown page by page in white, with a question after every 18 lines.
// The text is passed to the caller unchanged, control codes and ANSI sequences included.
#include <cctype>

#include "term/terminal.h"

namespace term {
namespace {

constexpr int page_length = 18;

}  // namespace

void Terminal::show_file() {
  // Every open is shared on this system, so network mode needs nothing more here.
  platform::TextReader reader(dev_.files.open_text(file_to_show));
  clear_screen();
  for (int counter = 1; !reader.at_end(); ++counter) {
    output_line = reader.read_line();
    color_white();
    show_line();
    if (counter % page_length == 0) {
      show_line();
      output_line = "More  Y/N  ? ";
      color_red();
      read_answer();
      show_line();
      if (answer.size() == 1 && std::toupper(static_cast<unsigned char>(answer[0])) == 'N') break;
      show_line();
      show_line();
    }
  }
}

}  // namespace term
