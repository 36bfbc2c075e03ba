// PCBOARD.SYS fields by offset and width, and the byte orders of its binary fields:
// 16-bit integers and 4-byte singles low byte first, a single as IEEE or as MBF.
#include "bbs/pcboard_sys.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>

namespace door {
namespace {

// A time field beyond a few days is no logon time or allowance of a real caller.
constexpr float plausible_seconds_limit = 7 * 86400.0f;

bool plausible(float seconds) {
  return std::isfinite(seconds) && seconds >= 0 && seconds <= plausible_seconds_limit;
}

std::uint32_t little_endian_word(std::string_view b) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[3])) << 24;
}

}  // namespace

SysRecord::SysRecord(std::string bytes) : bytes_(std::move(bytes)) {
  assert(bytes_.size() == sys_record_length);
}

std::string SysRecord::field(int n) const {
  const SysField f = sys_fields.at(static_cast<std::size_t>(n));
  return bytes_.substr(f.offset, f.width);
}

void SysRecord::set_field(int n, std::string_view text) {
  const SysField f = sys_fields.at(static_cast<std::size_t>(n));
  std::string padded(text.substr(0, f.width));
  padded.resize(f.width, ' ');
  bytes_.replace(f.offset, f.width, padded);
}

void SysRecord::set_raw(int n, std::string_view raw) {
  const SysField f = sys_fields.at(static_cast<std::size_t>(n));
  assert(raw.size() == f.width);
  bytes_.replace(f.offset, f.width, raw);
}

float SysRecord::seconds_field(int n) const {
  return decode_seconds(field(n));
}

int SysRecord::int16_field(int n) const {
  const std::string f = field(n);
  const auto value =
      static_cast<std::uint16_t>(static_cast<unsigned char>(f[0]) | static_cast<unsigned char>(f[1]) << 8);
  return static_cast<std::int16_t>(value);
}

float decode_ieee_single(std::string_view b) {
  return std::bit_cast<float>(little_endian_word(b));
}

float decode_mbf_single(std::string_view b) {
  const std::uint32_t word = little_endian_word(b);
  const std::uint32_t exponent = word >> 24;
  // MBF keeps 0.1mmm x 2^(e-128); IEEE keeps 1.mmm x 2^(e-127), so the exponent moves by 2.
  if (exponent <= 2) return 0.0f;
  const std::uint32_t sign = (word >> 23) & 1;
  const std::uint32_t mantissa = word & 0x7FFFFF;
  return std::bit_cast<float>(sign << 31 | (exponent - 2) << 23 | mantissa);
}

float decode_seconds(std::string_view b) {
  const float ieee = decode_ieee_single(b);
  if (plausible(ieee)) return ieee;
  const float mbf = decode_mbf_single(b);
  if (plausible(mbf)) return mbf;
  // Neither reading makes sense; a value that is no number would disable the time limit.
  return std::isfinite(ieee) ? ieee : 0.0f;
}

std::string encode_ieee_single(float value) {
  const auto word = std::bit_cast<std::uint32_t>(value);
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>((word >> (8 * i)) & 0xFF);
  return out;
}

std::string encode_int16(int value) {
  const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

}  // namespace door
