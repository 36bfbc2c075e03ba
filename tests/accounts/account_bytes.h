// Account file bytes built by hand in the stored layout, so the tests check the
// library against the layout itself rather than against its own encoder.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

namespace account_bytes {

inline std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

inline std::string wallet_bytes(float wallet) {
  const auto bits = std::bit_cast<std::uint32_t>(wallet);
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((bits >> (8 * i)) & 0xff);
  return bytes;
}

inline std::string record(const std::string& name, float wallet, const std::string& date = "01-02-1996",
                          const std::string& reserved = "      ") {
  return padded(name, 25).substr(0, 25) + wallet_bytes(wallet) + date + reserved;
}

inline std::string record_at(const std::string& file, std::size_t record_no) {
  return file.substr((record_no - 1) * 45, 45);
}

}  // namespace account_bytes
