// The screen model's write: control codes act, every other byte is a glyph. A glyph in
// column 80 leaves the wrap pending until the next glyph, so a full line of 80 followed
// by its line end moves down one row, not two.
// A form feed over the whole screen leaves nothing of what came before it but the
// bells, so a log that reaches one drops what it held.
#include "platform/screen/screen_model.h"

#include <algorithm>
#include <cassert>

namespace platform {
namespace {

constexpr char form_feed = static_cast<char>(control::ff);
constexpr char bell = static_cast<char>(control::bel);

}  // namespace

void ScreenModel::defer(bool on) {
  if (on == deferred_) return;
  if (!on) apply_log();
  deferred_ = on;
  log_top_ = top_;
  log_bottom_ = bottom_;
}

void ScreenModel::write(std::string_view bytes) {
  if (!deferred_) {
    apply_write(bytes);
    return;
  }
  const std::size_t ff = bytes.rfind(form_feed);
  if (ff != std::string_view::npos && log_top_ == 1 && log_bottom_ == rows) {
    bells_ += static_cast<std::uint64_t>(std::count(log_text_.begin(), log_text_.end(), bell) +
                                         std::count(bytes.begin(), bytes.begin() + ff, bell));
    log_.clear();
    log_text_.clear();
    // The region the dropped changes left, which the form feed clears.
    log_.push_back(Logged{Change::region, attr_, 1, rows});
    bytes.remove_prefix(ff);
  }
  if (!log_.empty() && log_.back().change == Change::write && log_.back().attr == attr_) {
    log_.back().b += static_cast<int>(bytes.size());
  } else {
    log_.push_back(
        Logged{Change::write, attr_, static_cast<int>(log_text_.size()), static_cast<int>(bytes.size())});
  }
  log_text_.append(bytes);
  if (log_text_.size() > max_logged_text) apply_log();
}

void ScreenModel::new_line() {
  if (deferred_) {
    log(Change::new_line, 0, 0);
  } else {
    apply_new_line();
  }
}

void ScreenModel::locate(int row, int col) {
  if (deferred_) {
    log(Change::locate, row, col);
  } else {
    apply_locate(row, col);
  }
}

void ScreenModel::set_scroll_region(int top, int bottom) {
  if (!deferred_) {
    apply_region(top, bottom);
    return;
  }
  log_top_ = std::clamp(top, 1, rows);
  log_bottom_ = std::clamp(bottom, log_top_, rows);
  log(Change::region, top, bottom);
}

void ScreenModel::clear_all() {
  if (deferred_) {
    log(Change::clear_all, 0, 0);
  } else {
    apply_clear_all();
  }
}

void ScreenModel::log(Change change, int a, int b) {
  log_.push_back(Logged{change, attr_, a, b});
}

void ScreenModel::apply_log() {
  const unsigned char current = attr_;
  // Cleared first: applying a change reads nothing back, but a reading must not
  // start the log again.
  std::vector<Logged> log = std::move(log_);
  std::string text = std::move(log_text_);
  log_.clear();
  log_text_.clear();
  for (const Logged& l : log) {
    attr_ = l.attr;
    switch (l.change) {
      case Change::write:
        apply_write(
            std::string_view(text).substr(static_cast<std::size_t>(l.a), static_cast<std::size_t>(l.b)));
        break;
      case Change::new_line:
        apply_new_line();
        break;
      case Change::locate:
        apply_locate(l.a, l.b);
        break;
      case Change::region:
        apply_region(l.a, l.b);
        break;
      case Change::clear_all:
        apply_clear_all();
        break;
    }
  }
  attr_ = current;
}

void ScreenModel::apply_write(std::string_view bytes) {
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
        apply_new_line();
        after_cr_ = true;
        break;
      case control::lf:
        if (!was_after_cr) apply_new_line();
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
  if (wrap_pending_) apply_new_line();
  cells_[row_ - 1][col_ - 1] = Cell{ch, attr_};
  if (col_ == cols) {
    wrap_pending_ = true;
  } else {
    ++col_;
  }
}

void ScreenModel::apply_new_line() {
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

void ScreenModel::apply_locate(int row, int col) {
  row_ = std::clamp(row, 1, rows);
  col_ = std::clamp(col, 1, cols);
  wrap_pending_ = false;
  after_cr_ = false;
}

void ScreenModel::apply_region(int top, int bottom) {
  top_ = std::clamp(top, 1, rows);
  bottom_ = std::clamp(bottom, top_, rows);
}

void ScreenModel::apply_clear_all() {
  for (auto& row : cells_) row.fill(Cell{' ', attr_});
  row_ = 1;
  col_ = 1;
  wrap_pending_ = false;
  ++generation_;
}

std::string ScreenModel::row_text(int row) const {
  caught_up();
  std::string text;
  for (const Cell& c : cells_[row - 1]) text.push_back(static_cast<char>(c.ch));
  return text;
}

}  // namespace platform
