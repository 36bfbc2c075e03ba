// PlayerRecord: one player's 45-byte record in the account file, and its exact byte
// layout. Other programs read these files too, so the layout is fixed: no header,
// fields at fixed offsets, the wallet an IEEE 754 single in little-endian order.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace accounts {

inline constexpr std::size_t record_length = 45;
inline constexpr std::size_t name_offset = 0;
inline constexpr std::size_t name_width = 25;
inline constexpr std::size_t wallet_offset = 25;
inline constexpr std::size_t wallet_width = 4;
inline constexpr std::size_t date_offset = 29;
inline constexpr std::size_t date_width = 10;  // "mm-dd-yyyy"
inline constexpr std::size_t reserved_offset = 39;
inline constexpr std::size_t reserved_width = 6;

static_assert(name_offset + name_width == wallet_offset);
static_assert(wallet_offset + wallet_width == date_offset);
static_assert(date_offset + date_width == reserved_offset);
static_assert(reserved_offset + reserved_width == record_length);

inline constexpr float new_player_stake = 3000;

using NameField = std::array<char, name_width>;
using RecordBytes = std::array<char, record_length>;

struct PlayerRecord {
  NameField player_name{};
  float player_wallet = 0;
  std::array<char, date_width> save_date{};
  std::array<char, reserved_width> reserved{};  // kept as read; six blanks when saved
};

PlayerRecord decode_record(std::span<const char, record_length> bytes);
RecordBytes encode_record(const PlayerRecord& record);

// Only the wallet, for scans that look at nothing else: inline, since the high
// rollers call it for every record of the file, and it compiles to one load.
inline float decode_wallet(std::span<const char, record_length> bytes) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < wallet_width; ++i) {
    bits |= std::uint32_t{static_cast<unsigned char>(bytes[wallet_offset + i])} << (8 * i);
  }
  return std::bit_cast<float>(bits);
}

// The money a stored wallet holds. A wallet that is no finite number (a damaged or
// doctored record) holds none: at the table it would pass or fail every cash test
// alike, and at the top of the high rollers it would never be beaten.
float counted_wallet(float stored);

// The name field for a key: its first 25 characters, padded with blanks.
NameField name_field(std::string_view key);
// A date text as the ten-character field, cut or padded with blanks.
std::array<char, date_width> date_field(std::string_view date_text);

// A name holding "%" anywhere marks its record free for a new player.
bool marks_free(std::span<const char, name_width> name);

}  // namespace accounts
