// The local screen's rows: the game scrolls in rows 1 to 23 and the status bar holds
// rows 24 and 25, the bottom two of the 25. The bar leaves column 80 unwritten.
#pragma once

namespace term {

inline constexpr int first_row = 1;
inline constexpr int last_output_row = 23;  // the bottom of the game's scroll region
inline constexpr int bar_row = 24;          // who plays, and the clock
inline constexpr int keys_row = 25;         // the sysop's key legends
inline constexpr int last_row = keys_row;
inline constexpr int bar_width = 79;

}  // namespace term
