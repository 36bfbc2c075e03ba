// The six colours of the door's output, each an ANSI sequence for the caller and a PC
// text colour for the local screen.
#pragma once

namespace term {

enum class Colour { blue, green, cyan, red, yellow, white };
inline constexpr int colour_count = 6;

}  // namespace term
