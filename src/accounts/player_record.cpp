// Field-by-field coding of PlayerRecord. The wallet is assembled byte by byte so
// the file reads the same on a machine of either byte order.
#include "accounts/player_record.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace accounts {
namespace {

static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == wallet_width,
              "the wallet is stored as an IEEE 754 single");

template <std::size_t N>
std::array<char, N> field_at(std::span<const char, record_length> bytes, std::size_t offset) {
  std::array<char, N> field;
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), N, field.begin());
  return field;
}

template <std::size_t N>
std::array<char, N> padded(std::string_view text) {
  std::array<char, N> field;
  field.fill(' ');
  std::copy_n(text.begin(), std::min(text.size(), N), field.begin());
  return field;
}

}  // namespace

float counted_wallet(float stored) {
  return std::isfinite(stored) ? stored : 0.0f;
}

PlayerRecord decode_record(std::span<const char, record_length> bytes) {
  PlayerRecord record;
  record.player_name = field_at<name_width>(bytes, name_offset);
  record.player_wallet = decode_wallet(bytes);
  record.save_date = field_at<date_width>(bytes, date_offset);
  record.reserved = field_at<reserved_width>(bytes, reserved_offset);
  return record;
}

RecordBytes encode_record(const PlayerRecord& record) {
  RecordBytes bytes;
  std::copy(record.player_name.begin(), record.player_name.end(), bytes.begin() + name_offset);
  const auto bits = std::bit_cast<std::uint32_t>(record.player_wallet);
  for (std::size_t i = 0; i < wallet_width; ++i) {
    bytes[wallet_offset + i] = static_cast<char>((bits >> (8 * i)) & 0xff);
  }
  std::copy(record.save_date.begin(), record.save_date.end(), bytes.begin() + date_offset);
  std::copy(record.reserved.begin(), record.reserved.end(), bytes.begin() + reserved_offset);
  return bytes;
}

NameField name_field(std::string_view key) {
  return padded<name_width>(key);
}

std::array<char, date_width> date_field(std::string_view date_text) {
  return padded<date_width>(date_text);
}

bool marks_free(std::span<const char, name_width> name) {
  // memchr: this test runs on every record of every search.
  return std::memchr(name.data(), '%', name.size()) != nullptr;
}

}  // namespace accounts
