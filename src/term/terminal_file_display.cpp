// Whole text files shown page by page in white, with a question whenever the caller's
// screen is full (after every 18 lines at 80 by 25). The text is passed to the caller
// unchanged, control codes and ANSI sequences included, but for the marks the door
// gives words for.
#include <cctype>

#include "term/screen_pages.h"
#include "term/terminal.h"

namespace term {

void Terminal::show_file(const std::string& name) {
  // Left set when the display fails, so the door can tell which screen it was.
  file_on_show_ = name;
  // Every open is shared on this system, so network mode needs nothing more here.
  platform::TextReader reader(files_.open_text(name));
  clear_screen();
  const platform::ScreenSize screen = caller_screen();
  const int page = page_rows(screen);
  int filled = 0;
  std::string marked;
  while (!reader.at_end()) {
    std::string_view line = reader.read_line_view();
    if (!marks_.empty() && line.find('@') != std::string_view::npos) {
      marked.assign(line);
      for (const Mark& mark : marks_) {
        for (std::size_t at = marked.find(mark.first); at != std::string::npos;
             at = marked.find(mark.first, at + mark.second.size()))
          marked.replace(at, mark.first.size(), mark.second);
      }
      line = marked;
    }
    const int rows = rows_taken(line, screen.columns);
    // A line that would push the page's top off a narrow screen waits for the question.
    if (filled > 0 && filled + rows > page) {
      if (!more_wanted()) break;
      filled = 0;
    }
    set_output_line(line);
    color_white();
    show_line();
    filled += rows;
    if (filled >= page) {
      if (!more_wanted()) break;
      filled = 0;
    }
  }
  file_on_show_.clear();
}

bool Terminal::more_wanted() {
  show_line();
  set_output_line("More  Y/N  ? ");
  color_red();
  read_answer();
  show_line();
  const std::string& reply = answer();
  if (reply.size() == 1 && std::toupper(static_cast<unsigned char>(reply[0])) == 'N') return false;
  show_line();
  show_line();
  return true;
}

}  // namespace term
