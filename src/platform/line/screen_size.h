// The size of the caller's screen, as the host, the telnet client or the terminal tells it.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

struct ScreenSize {
  int columns = 80;
  int rows = 25;
  bool operator==(const ScreenSize&) const = default;
};

// The environment variable the launcher hands the host's screen size to the door in.
inline constexpr const char* screen_variable = "DICEY_SCREEN";

// "132x37" as a size; nothing for any other text, or a side of 0 or above 9999.
inline std::optional<ScreenSize> screen_size_named(std::string_view text) {
  const auto side = [](std::string_view digits) -> int {
    if (digits.empty() || digits.size() > 4) return 0;
    int value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return 0;
      value = value * 10 + (c - '0');
    }
    return value;
  };
  const auto x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const int columns = side(text.substr(0, x));
  const int rows = side(text.substr(x + 1));
  if (columns == 0 || rows == 0) return std::nullopt;
  return ScreenSize{columns, rows};
}

}  // namespace platform
