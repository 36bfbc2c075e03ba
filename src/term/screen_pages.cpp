#include "term/screen_pages.h"

#include <algorithm>

namespace term {
namespace {

constexpr int rows_kept_back = 7;
constexpr int tab_width = 8;

// The columns `line` fills on a terminal: printable bytes take one, a tab runs to the
// next stop, ESC [ ... up to its final byte and other control characters take none.
int columns_filled(std::string_view line) {
  int column = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte == 0x1B && i + 1 < line.size() && line[i + 1] == '[') {
      i += 2;
      while (i < line.size() && !(line[i] >= 0x40 && line[i] <= 0x7E)) ++i;
    } else if (byte == '\t') {
      column += tab_width - column % tab_width;
    } else if (byte >= 0x20 && byte != 0x7F) {
      ++column;
    }
  }
  return column;
}

}  // namespace

int page_rows(const platform::ScreenSize& screen) {
  return std::max(screen.rows - rows_kept_back, 1);
}

int rows_taken(std::string_view line, int columns) {
  if (columns >= drawn_columns || columns <= 0) return 1;
  return std::max((columns_filled(line) + columns - 1) / columns, 1);
}

}  // namespace term
