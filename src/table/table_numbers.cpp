// Range-checked conversions; the in-range cases are the platform's own.
#include "table/table_numbers.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "platform/text/number_text.h"

namespace table {

float to_single(double value) {
  if (std::isnan(value)) return 0;
  if (!platform::fits_single(value)) return value < 0 ? -FLT_MAX : FLT_MAX;
  return static_cast<float>(value);
}

std::int16_t to_int16_nearest(double value) {
  if (std::isnan(value)) return 0;
  std::int16_t result = 0;
  if (platform::to_int16_rounded(value, result)) return result;
  return value < 0 ? std::numeric_limits<std::int16_t>::min() : std::numeric_limits<std::int16_t>::max();
}

}  // namespace table
