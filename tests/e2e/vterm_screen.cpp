/*
 * Runs a door's output through libvterm and reads the resulting screen back as UTF-8 text. Bytes
 * enter through feed, which turns form feeds into ANSI clears; row rebuilds one line from the
 * emulator's cells, and text and row_of are built on row.
 */
#include "e2e/vterm_screen.h"

#include <vterm.h>

namespace e2e {
namespace {

// Encodes one code point in one to four bytes: 0x2502 takes the third branch and gives E2 94 82.
void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

// The screen belongs to vt_, so vt_ must be declared before screen_, and only vt_ is freed.
VtermScreen::VtermScreen(int columns, int rows)
    : columns_(columns), rows_(rows), vt_(vterm_new(rows, columns)), screen_(vterm_obtain_screen(vt_)) {
  vterm_set_utf8(vt_, 1);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() {
  vterm_free(vt_);
}

void VtermScreen::feed(std::string_view bytes) {
  constexpr std::string_view clear = "\x1b[2J\x1b[H";
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t ff = bytes.find('\f', at);
    const std::string_view part =
        bytes.substr(at, ff == std::string_view::npos ? std::string_view::npos : ff - at);
    if (!part.empty()) vterm_input_write(vt_, part.data(), part.size());
    if (ff == std::string_view::npos) break;
    // "A\fB" goes in as A, the clear, then B.
    vterm_input_write(vt_, clear.data(), clear.size());
    at = ff + 1;
  }
}

std::string VtermScreen::row(int row) const {
  std::string out;
  for (int col = 0; col < columns_; ++col) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
    if (cell.chars[0] == 0) {
      out += ' ';
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) append_utf8(out, cell.chars[i]);
    // A wide character fills two columns, and the second holds no text of its own.
    if (cell.width > 1) col += cell.width - 1;
  }
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so everything is erased.
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

std::string VtermScreen::text() const {
  std::string out;
  for (int r = 0; r < rows_; ++r) out += row(r) + "\n";
  return out;
}

int VtermScreen::row_of(std::string_view what) const {
  for (int r = 0; r < rows_; ++r) {
    if (row(r).find(what) != std::string::npos) return r;
  }
  return -1;
}

}  // namespace e2e
