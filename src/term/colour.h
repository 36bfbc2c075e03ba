// The door's six colours, by the routine that chooses each.
#pragma once

namespace term {

enum class Colour { blue, green, cyan, red, yellow, white };

}  // namespace term
