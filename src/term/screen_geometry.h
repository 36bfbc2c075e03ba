// The local screen's rows: the game scrolls in the rows above the status bar, which
// holds the bottom two of the screen's 25. The bar leaves column 80 unwritten.
#pragma once

#include "platform/screen/screen_model.h"

namespace term {

inline constexpr int first_row = 1;
inline constexpr int last_row = platform::ScreenModel::rows;
inline constexpr int keys_row = last_row;            // the sysop's key legends
inline constexpr int bar_row = keys_row - 1;         // who plays, and the clock
inline constexpr int last_output_row = bar_row - 1;  // the bottom of the game's scroll region
inline constexpr int bar_width = platform::ScreenModel::cols - 1;

}  // namespace term
