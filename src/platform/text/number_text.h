// Numbers as the door writes and reads them. A number written as text has a leading
// blank unless negative; a single-precision value has up to 7 significant digits, no
// trailing zeros and no point when whole. A trimmed number drops the leading blank.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

std::string number_text(float value);
std::string number_text(long value);
inline std::string number_text(int value) {
  return number_text(static_cast<long>(value));
}
std::string trimmed(float value);
std::string trimmed(long value);
inline std::string trimmed(int value) {
  return trimmed(static_cast<long>(value));
}

// The value of the number at the start of `text`: leading blanks, an optional sign,
// digits, an optional point and fraction, an optional exponent; 0 when the text does
// not begin with a number. No "inf", "nan" or hexadecimal.
double number_value(std::string_view text);

// Whole part: the fraction dropped, towards zero.
double whole_part(double value);
// True when `value` fits a single-precision number.
bool fits_single(double value);
// Nearest whole number, a half to the even neighbour, as a 16-bit integer; false when
// the result lies outside -32768..32767 (or the value is not finite).
bool to_int16_rounded(double value, std::int16_t& result);
// Whole part as a 16-bit integer; false when outside the range.
bool to_int16_whole(double value, std::int16_t& result);

}  // namespace platform
