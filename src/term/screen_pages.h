// How much of a text file fits on the caller's screen between two questions. An 80 by
// 25 screen holds 18 lines, the question and its answer with room to spare, so a
// screen of any height keeps the same 7 rows back. The files are written for 80
// columns: on a narrower screen a longer line wraps and takes the rows it fills.
#pragma once

#include <string_view>

#include "platform/line/screen_size.h"

namespace term {

// The columns the door's own screens are drawn for.
inline constexpr int drawn_columns = 80;

// The rows a page may fill before the question; at least one.
int page_rows(const platform::ScreenSize& screen);

// The rows `line` takes on a screen `columns` wide: one on a screen as wide as the
// files are drawn for or wider, as it always was, else as many as it wraps to. ANSI
// sequences take no room.
int rows_taken(std::string_view line, int columns);

}  // namespace term
