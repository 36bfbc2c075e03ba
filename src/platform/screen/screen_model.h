// The sysop's local screen as the PC had it: 25 rows of 80 cells, each a code page 437
// byte and a colour attribute (background << 4 | foreground), a cursor and a scroll
// region. Rows and columns count from 1. Only the renderer turns it into output.
// While nobody looks at it, changes wait in a log and reach the cells only when
// something reads them, so a door that nobody watches does not keep a picture up.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
  int cursor_row() const { return caught_up().row_; }
  int cursor_col() const { return caught_up().col_; }
  void set_scroll_region(int top, int bottom);
  int scroll_top() const { return caught_up().top_; }
  int scroll_bottom() const { return caught_up().bottom_; }
  // Blanks the whole screen, status rows included, and homes the cursor.
  void clear_all();

  const Cell& cell(int row, int col) const { return caught_up().cells_[row - 1][col - 1]; }
  // The characters of one row, trailing blanks kept.
  std::string row_text(int row) const;
  // Bells rung since the screen was made; each display beeps for those it has not seen.
  std::uint64_t bells() const { return caught_up().bells_; }
  std::uint64_t generation() const { return caught_up().generation_; }

  // With `on`, changes are logged instead of applied, until something reads the
  // screen or deferring ends; every reading is the same either way.
  void defer(bool on);

 private:
  enum class Change : unsigned char { write, new_line, locate, region, clear_all };
  struct Logged {
    Change change;
    unsigned char attr;  // the colour in force when the change was made
    int a;               // write: offset in log_text_; locate: row; region: top
    int b;               // write: length; locate: column; region: bottom
  };
  // What the log may hold before it is applied anyway, so it never grows without end.
  static constexpr std::size_t max_logged_text = 1 << 20;

  void apply_write(std::string_view bytes);
  void apply_new_line();
  void apply_locate(int row, int col);
  void apply_region(int top, int bottom);
  void apply_clear_all();
  void log(Change change, int a, int b);
  void apply_log();
  // Reading applies what waits; the readings stay const to those who only look.
  const ScreenModel& caught_up() const {
    if (!log_.empty()) const_cast<ScreenModel*>(this)->apply_log();
    return *this;
  }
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

  bool deferred_ = false;
  std::vector<Logged> log_;
  std::string log_text_;  // the bytes of the logged writes
  // The scroll region as it stands at the end of the log.
  int log_top_ = 1;
  int log_bottom_ = rows;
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
