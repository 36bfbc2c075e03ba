// Whole text files shown page by page in white, with a question after every 18 lines.
// The text is passed to the caller unchanged, control codes and ANSI sequences included,
// but for the marks the door gives words for.
#include <cctype>

#include "term/terminal.h"

namespace term {
namespace {

constexpr int page_length = 18;

}  // namespace

void Terminal::show_file(const std::string& name) {
  // Left set when the display fails, so the door can tell which screen it was.
  file_on_show_ = name;
  // Every open is shared on this system, so network mode needs nothing more here.
  platform::TextReader reader(devices_.files.open_text(name));
  clear_screen();
  for (int counter = 1; !reader.at_end(); ++counter) {
    const std::string_view text = reader.read_line_view();
    if (marks_.empty() || text.find('@') == std::string_view::npos) {
      set_output_line(text);
    } else {
      std::string line(text);
      for (const Mark& mark : marks_) {
        for (std::size_t at = line.find(mark.first); at != std::string::npos;
             at = line.find(mark.first, at + mark.second.size()))
          line.replace(at, mark.first.size(), mark.second);
      }
      set_output_line(line);
    }
    color_white();
    show_line();
    if (counter % page_length == 0) {
      show_line();
      set_output_line("More  Y/N  ? ");
      color_red();
      read_answer();
      show_line();
      const std::string& reply = answer();
      if (reply.size() == 1 && std::toupper(static_cast<unsigned char>(reply[0])) == 'N') break;
      show_line();
      show_line();
    }
  }
  file_on_show_.clear();
}

}  // namespace term
