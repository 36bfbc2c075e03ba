// The number texts through printf's %.7g, the exponent in capitals. A number is read
// by gathering a plain decimal before strtod, so no "inf", "nan" or hexadecimal slips in.
#include "platform/text/number_text.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

std::string number_text(float value) {
  if (value == 0) value = 0;  // no "-0"
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(value));
  std::string text = buf;
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  return value < 0 ? text : " " + text;
}

std::string number_text(long value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

std::string trimmed(float value) {
  std::string text = number_text(value);
  return text[0] == ' ' ? text.substr(1) : text;
}

std::string trimmed(long value) {
  return std::to_string(value);
}

double number_value(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') number += text[i++], ++digits;
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') number += text[i++], ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    std::size_t exp_digits = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') exponent += text[j++], ++exp_digits;
    if (exp_digits > 0) number += exponent;
  }
  // The text is now a plain decimal number, so strtod cannot see inf, nan or hex.
  return std::strtod(number.c_str(), nullptr);
}

double whole_part(double value) {
  return std::trunc(value);
}

bool fits_single(double value) {
  return std::isfinite(value) && std::fabs(value) <= FLT_MAX;
}

bool to_int16_rounded(double value, std::int16_t& result) {
  if (!std::isfinite(value)) return false;
  const double r = std::nearbyint(value);  // the default rounding mode: a half to even
  if (r < -32768 || r > 32767) return false;
  result = static_cast<std::int16_t>(r);
  return true;
}

bool to_int16_whole(double value, std::int16_t& result) {
  if (!std::isfinite(value)) return false;
  const double w = std::trunc(value);
  if (w < -32768 || w > 32767) return false;
  result = static_cast<std::int16_t>(w);
  return true;
}

}  // namespace platform
