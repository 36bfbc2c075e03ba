// HMAC-SHA256 through libcrypto's one-call HMAC.
#include "tools/league/league_sign.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <stdexcept>

namespace league {
namespace {

using Digest = std::array<unsigned char, 32>;

// Throws when libcrypto fails or gives another length, so the zeroed array can never pass for a
// digest. The key's length must fit an int.
Digest digest_of(std::string_view key, std::string_view content) {
  Digest digest{};
  unsigned int length = 0;
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(content.data()), content.size(), digest.data(),
           &length) == nullptr ||
      length != digest.size()) {
    throw std::runtime_error("cannot compute HMAC-SHA256");
  }
  return digest;
}

// Takes either case and gives -1 for anything that is no hex digit.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string hmac_sha256_hex(std::string_view key, std::string_view content) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : digest_of(key, content)) {
    // High half first: byte 175 is 10 and 15, written "af".
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

// Decodes the stated signature to bytes, so "7F" and "7f" both become 127 and match alike. A wrong
// length or a stray character is refused before the true digest is computed, so that early exit
// depends on the stated text alone.
bool signature_matches(std::string_view key, std::string_view content, std::string_view signature) {
  Digest stated{};
  if (signature.size() != stated.size() * 2) return false;
  for (std::size_t i = 0; i < stated.size(); ++i) {
    const int high = hex_value(signature[2 * i]), low = hex_value(signature[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    stated[i] = static_cast<unsigned char>(high * 16 + low);
  }
  const Digest true_digest = digest_of(key, content);
  return CRYPTO_memcmp(stated.data(), true_digest.data(), stated.size()) == 0;
}

}  // namespace league
