// Cleaning and the CRC-32.
#include "tools/league/league_text.h"

#include <array>

#include "platform/text/outside_text.h"

namespace league {
namespace {

// Builds the checksum's lookup table, one entry per byte value, at compile time, and below it
// trims and cleans outside text.
constexpr std::array<std::uint32_t, 256> crc_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> crc_entries = crc_table();

}  // namespace

std::string cleaned(std::string_view text) {
  const std::string out = platform::without_controls(text);
  const std::size_t first = out.find_first_not_of(' ');
  // All blanks: substr from npos would throw.
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// Starting from all ones makes leading zero bytes count; empty input gives 0.
std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t c = 0xffffffffu;
  for (unsigned char b : bytes) c = crc_entries[(c ^ b) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

}  // namespace league
