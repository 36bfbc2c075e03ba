// The screen model's write: control codes act, every other byte is a glyph. A glyph in
// column 80 leaves the wrap pending until the next glyph, so a full line of 80 followed
// by its line end moves down one row, not two.
#include "platform/console/screen_model.h"

#include <algorithm>
#include <cassert>

namespace platform {

void ScreenModel::write(std::string_view bytes) {
  for (char c : bytes) {
    const auto ch = static_cast<unsigned char>(c);
    const bool was_after_cr = after_cr_;
    after_cr_ = false;
    switch (ch) {
      case control::ff:
        for (int r = top_; r <= bottom_; ++r) cells_[r - 1].fill(Cell{' ', attr_});
        row_ = top_;
        col_ = 1;
        wrap_pending_ = false;
        break;
      case control::cr:
        new_line();
        after_cr_ = true;
        break;
      case control::lf:
        if (!was_after_cr) new_line();
        break;
      case control::cursor_left:
      case control::bs:
        // With a wrap pending the cursor stands past column 80: one left is column 80.
        if (wrap_pending_) {
          wrap_pending_ = false;
        } else if (col_ > 1) {
          --col_;
        }
        break;
      case control::bel:
        ++bells_;
        break;
      case control::tab:
        do put_glyph(' ');
        while (!wrap_pending_ && (col_ - 1) % 8 != 0);
        break;
      default:
        assert(!acts_on(ch));
        put_glyph(ch);
    }
  }
  ++generation_;
}

void ScreenModel::put_glyph(unsigned char ch) {
  if (wrap_pending_) new_line();
  cells_[row_ - 1][col_ - 1] = Cell{ch, attr_};
  if (col_ == cols) {
    wrap_pending_ = true;
  } else {
    ++col_;
  }
}

void ScreenModel::new_line() {
  wrap_pending_ = false;
  col_ = 1;
  if (row_ == bottom_) {
    scroll_up();
  } else if (row_ < rows) {
    ++row_;
  }
  ++generation_;
}

void ScreenModel::scroll_up() {
  for (int r = top_; r < bottom_; ++r) cells_[r - 1] = cells_[r];
  cells_[bottom_ - 1].fill(Cell{' ', attr_});
}

void ScreenModel::locate(int row, int col) {
  row_ = std::clamp(row, 1, rows);
  col_ = std::clamp(col, 1, cols);
  wrap_pending_ = false;
  after_cr_ = false;
}

void ScreenModel::set_scroll_region(int top, int bottom) {
  top_ = std::clamp(top, 1, rows);
  bottom_ = std::clamp(bottom, top_, rows);
}

void ScreenModel::clear_all() {
  for (auto& row : cells_) row.fill(Cell{' ', attr_});
  row_ = 1;
  col_ = 1;
  wrap_pending_ = false;
  ++generation_;
}

std::string ScreenModel::row_text(int row) const {
  std::string text;
  for (const Cell& c : cells_[row - 1]) text.push_back(static_cast<char>(c.ch));
  return text;
}

}  // namespace platform
