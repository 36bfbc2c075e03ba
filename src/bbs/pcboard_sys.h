// PCBoard's caller record PCBOARD.SYS: 128 bytes in 23 fixed fields. The record is
// kept exactly as read, so writing it back changes only the field the door sets.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace door {

inline constexpr std::size_t sys_record_length = 128;

struct SysField {
  std::size_t offset;
  std::size_t width;
};

// Fields 1 to 23 by number; index 0 is unused.
inline constexpr std::array<SysField, 24> sys_fields{{
    {0, 0},   {0, 2},   {2, 2},   {4, 2},   {6, 2},   {8, 2},   {10, 4},  {14, 27},
    {41, 15}, {56, 2},  {58, 12}, {70, 2},  {72, 4},  {76, 4},  {80, 4},  {84, 5},
    {89, 2},  {91, 18}, {109, 2}, {111, 8}, {119, 2}, {121, 4}, {125, 2}, {127, 1},
}};
static_assert(sys_fields[23].offset + sys_fields[23].width == sys_record_length);

namespace sys {
inline constexpr int display = 1;
inline constexpr int speed = 6;
inline constexpr int full_name = 7;
inline constexpr int first_name = 8;
inline constexpr int graphics = 9;
inline constexpr int logon_time = 12;
inline constexpr int time_allowed = 13;
inline constexpr int extra_minutes_1 = 18;
inline constexpr int extra_minutes_2 = 20;
inline constexpr int fixed_speed = 22;
}  // namespace sys

// Of the time the record allows, the door keeps this much back for the return to the
// BBS; whoever writes a record for the door allows for it.
inline constexpr double seconds_kept_back = 120;

class SysRecord {
 public:
  SysRecord() : bytes_(sys_record_length, ' ') {}
  // `bytes` holds exactly one record.
  explicit SysRecord(std::string bytes);

  std::string field(int n) const;
  // Writes text into field n, padded with blanks or cut to its width.
  void set_field(int n, std::string_view text);
  // The raw bytes of field n replaced (for the binary fields).
  void set_raw(int n, std::string_view bytes);
  // A 4-byte time field in seconds.
  float seconds_field(int n) const;
  // A 16-bit signed integer, low byte first.
  int int16_field(int n) const;

  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Decodes a 4-byte single: IEEE 754 little-endian, unless that is no plausible count
// of seconds and the older Microsoft Binary Format reading of the same bytes is.
float decode_seconds(std::string_view four_bytes);
float decode_ieee_single(std::string_view four_bytes);
float decode_mbf_single(std::string_view four_bytes);
std::string encode_ieee_single(float value);
std::string encode_int16(int value);

}  // namespace door
