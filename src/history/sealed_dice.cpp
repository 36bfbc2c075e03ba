// The secret comes from getrandom(), never from the table's own source, so no seed a
// caller could guess or a test could set reaches a sealed hand.
#include "history/sealed_dice.h"

#include <openssl/hmac.h>
#include <openssl/sha.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace history {
namespace {

constexpr std::int16_t faces[12] = {1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 6};

std::string hex(const unsigned char* bytes, std::size_t size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

Secret fresh_secret() {
  Secret secret{};
  std::size_t got = 0;
  while (got < secret.size()) {
    const ssize_t n = ::getrandom(secret.data() + got, secret.size() - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      throw std::runtime_error(std::string("no random bytes for the sealed dice: ") + std::strerror(errno));
    got += static_cast<std::size_t>(n);
  }
  return secret;
}

}  // namespace

std::int16_t sealed_face(const Secret& secret, int number, int die) {
  const std::string message = "throw " + std::to_string(number) + " die " + std::to_string(die);
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
       reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &length);
  std::uint64_t x = 0;
  for (int i = 0; i < 8; ++i) x = x << 8 | mac[i];
  // floor(12 x / 2^64) in whole numbers, as exact as the rule.
  __extension__ using Wide = unsigned __int128;
  const auto twelfth = static_cast<unsigned>((Wide{x} * 12) >> 64);
  return faces[twelfth];
}

std::string seal_of(const Secret& secret) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(secret.data(), secret.size(), digest);
  return hex(digest, sizeof digest);
}

std::string hex_of(const Secret& secret) {
  return hex(secret.data(), secret.size());
}

std::optional<Secret> secret_from_hex(std::string_view text) {
  if (text.size() != 64) return std::nullopt;
  Secret secret{};
  for (std::size_t i = 0; i < secret.size(); ++i) {
    int value = 0;
    for (const char c : text.substr(2 * i, 2)) {
      const char* at = std::strchr("0123456789abcdef", c);
      if (c == '\0' || at == nullptr) return std::nullopt;
      value = value * 16 + static_cast<int>(at - "0123456789abcdef");
    }
    secret[i] = static_cast<std::uint8_t>(value);
  }
  return secret;
}

std::string SealedDice::begin_hand() {
  close();
  secret_ = fresh_secret();
  open_ = true;
  const std::string seal = seal_of(secret_);
  if (history_ != nullptr) history_->sealed(++hand_, seal);
  return "Dice seal   " + seal;
}

std::int16_t SealedDice::die(int number, int die) {
  return sealed_face(secret_, number, die);
}

std::string SealedDice::end_hand() {
  close();
  return "Dice secret " + hex_of(secret_);
}

void SealedDice::close() {
  if (!open_) return;
  open_ = false;
  if (history_ != nullptr) history_->unsealed(hand_, hex_of(secret_));
}

}  // namespace history
