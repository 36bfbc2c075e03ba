// What a caller's terminal shows, by libvterm: a well-kept emulator decides where the
// door's bytes land, so a test reads rows as the caller sees them, not as our own
// parsing would guess. It takes UTF-8, and a form feed clears the screen and homes the
// cursor, as BBS terminals do.
#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace e2e {

class VtermScreen {
 public:
  VtermScreen(int columns, int rows);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(std::string_view bytes);
  // Row `row` (from 0) as UTF-8, trailing blanks dropped.
  std::string row(int row) const;
  // Every row, each ended by a newline: for a failure message.
  std::string text() const;
  // The first row (from 0) that holds `what`, or -1.
  int row_of(std::string_view what) const;
  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  int columns_;
  int rows_;
  VTerm* vt_;
  VTermScreen* screen_;
};

}  // namespace e2e
