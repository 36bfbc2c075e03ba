// The number value of any text matches a plain reading of the grammar: leading blanks,
// a sign, digits with an optional point and fraction (at least one digit), an exponent
// (E or D, as BASIC writes one) only when digits follow it; 0 when no number begins.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/text/number_text.h"

namespace {

bool digit(char c) {
  return c >= '0' && c <= '9';
}

// The number text the grammar takes from the start of `text`, as from_chars reads it.
std::string reference_number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  bool any_digit = false;
  for (; i < text.size() && digit(text[i]); ++i) number += text[i], any_digit = true;
  if (i < text.size() && text[i] == '.') {
    number += '.';
    for (++i; i < text.size() && digit(text[i]); ++i) number += text[i], any_digit = true;
  }
  if (!any_digit) return {};
  if (i < text.size() && std::string_view("eEdD").find(text[i]) != std::string_view::npos) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    if (j < text.size() && digit(text[j])) {
      while (j < text.size() && digit(text[j])) exponent += text[j++];
      number += exponent;
    }
  }
  return number;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double value = platform::number_value(text);
  fuzz::check(!std::isnan(value), "a number value is never NaN");

  const std::string number = reference_number(text);
  if (number.empty()) {
    fuzz::check(value == 0, "a text that begins with no number is worth 0");
  } else {
    double expected = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), expected);
    fuzz::check(end == number.data() + number.size(), "the reference reads its whole number");
    if (error == std::errc::result_out_of_range) {
      // Too large gives an infinity, too small a value at or below the smallest normal.
      fuzz::check(std::isinf(value) || std::fabs(value) <= 2.2250738585072014e-308,
                  "an out-of-range number saturates");
    } else {
      fuzz::check(value == expected, "the value is the nearest double to the number read");
    }
  }

  // What follows the number cannot change it.
  fuzz::check(platform::number_value(std::string(text) + "x") == value,
              "a letter after the text changes nothing");
  fuzz::check(platform::number_value(" " + std::string(text)) == value, "a leading blank changes nothing");
  return 0;
}
