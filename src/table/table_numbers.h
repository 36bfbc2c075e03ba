// The table's conversions of a number into the narrower types it keeps, defined for
// every input: a value beyond the target's range is held at the nearest end of it,
// and a value that is not a number gives 0.
#pragma once

#include <cstdint>

namespace table {

// To single precision.
float to_single(double value);
// To the nearest whole number, a half to the even neighbour, as a 16-bit integer.
std::int16_t to_int16_nearest(double value);

}  // namespace table
