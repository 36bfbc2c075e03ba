// The sysop's local screen as the PC had it: 25 rows of 80 cells, each a code page 437
// byte and a colour attribute (background << 4 | foreground), a cursor and a scroll
// region. Rows and columns count from 1. Only the renderer turns it into output.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The bytes the screen model acts on instead of storing them as glyphs.
namespace control {
inline constexpr unsigned char bel = 7;
inline constexpr unsigned char bs = 8;
inline constexpr unsigned char tab = 9;
inline constexpr unsigned char lf = 10;
inline constexpr unsigned char ff = 12;
inline constexpr unsigned char cr = 13;
inline constexpr unsigned char cursor_left = 29;  // the PC's own left arrow glyph, moved over
}  // namespace control

// Whether the model acts on `ch`; no cell ever holds such a byte.
constexpr bool acts_on(unsigned char ch) {
  using namespace control;
  return ch == bel || ch == bs || ch == tab || ch == lf || ch == ff || ch == cr || ch == cursor_left;
}

struct Cell {
  unsigned char ch = ' ';
  unsigned char attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class ScreenModel {
 public:
  static constexpr int rows = 25;
  static constexpr int cols = 80;

  void set_colour(int foreground, int background) {
    attr_ = static_cast<unsigned char>(((background & 0x0F) << 4) | (foreground & 0x0F));
  }
  unsigned char attr() const { return attr_; }

  // Writes bytes at the cursor. FF clears the scroll region and homes the cursor, CR
  // (or CR LF) and a lone LF start the next line, code 29 and BS move one column left,
  // BEL sounds, TAB goes to the next stop of eight; every other byte is a glyph.
  void write(std::string_view bytes);
  void new_line();
  void locate(int row, int col);
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  void set_scroll_region(int top, int bottom);
  int scroll_top() const { return top_; }
  int scroll_bottom() const { return bottom_; }
  // Blanks the whole screen, status rows included, and homes the cursor.
  void clear_all();

  const Cell& cell(int row, int col) const { return cells_[row - 1][col - 1]; }
  // The characters of one row, trailing blanks kept.
  std::string row_text(int row) const;
  // Bells rung since the screen was made; each display beeps for those it has not seen.
  std::uint64_t bells() const { return bells_; }
  std::uint64_t generation() const { return generation_; }

 private:
  void put_glyph(unsigned char ch);
  void scroll_up();

  std::array<std::array<Cell, cols>, rows> cells_{};
  unsigned char attr_ = 0x07;
  int row_ = 1;
  int col_ = 1;
  bool wrap_pending_ = false;
  bool after_cr_ = false;
  int top_ = 1;
  int bottom_ = rows;
  std::uint64_t bells_ = 0;
  std::uint64_t generation_ = 0;
};

// Shows the model somewhere: the sysop's terminal, or nowhere.
class Display {
 public:
  virtual ~Display() = default;
  virtual void present(ScreenModel& screen) = 0;
  // Whether anyone sees what is presented now: a wait keeps the status clock's
  // minute only for a screen that shows it.
  virtual bool shown() const { return true; }
};

class NoDisplay : public Display {
 public:
  void present(ScreenModel&) override {}
  bool shown() const override { return false; }
};

}  // namespace platform
