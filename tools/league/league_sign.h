// The signature of a league file: HMAC-SHA256 over its content with the secret a
// member shares with the hub, so that a file names its true sender. The digest comes
// from OpenSSL's libcrypto, a library kept and checked far better than one of ours.
#pragma once

#include <string>
#include <string_view>

namespace league {

// The signature of `content` under `key`, 64 lower-case hex digits.
std::string hmac_sha256_hex(std::string_view key, std::string_view content);

// Whether `signature` is that of `content` under `key`; compared in constant time, so
// that how long a refusal takes tells a forger nothing of the true signature.
bool signature_matches(std::string_view key, std::string_view content, std::string_view signature);

}  // namespace league
