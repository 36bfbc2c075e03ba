// Escapes per byte: the file's bytes are single characters of code page 437.
#include "tools/players/shown_text.h"

#include <charconv>
#include <cmath>

#include "platform/text/cp437.h"
#include "platform/text/utf8_text.h"

namespace players {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

bool control_code(unsigned char byte) {
  return byte < 0x20 || byte == 0x7f;
}

void append_glyph(std::string& out, unsigned char byte) {
  platform::append_utf8(out, byte < 0x80 ? char32_t{byte} : platform::cp437_to_unicode(byte));
}

void append_hex_escape(std::string& out, unsigned char byte) {
  out += "\\x";
  out += hex_digits[byte >> 4];
  out += hex_digits[byte & 0xf];
}

}  // namespace

std::string plain_text(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (control_code(byte)) {
      append_hex_escape(out, byte);
    } else {
      append_glyph(out, byte);
    }
  }
  return out;
}

std::string typed_text(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (control_code(byte)) {
      append_hex_escape(out, byte);
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> cp437_of_typed(std::string_view utf8) {
  std::string out;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    // The sequence's length and the bits its lead byte carries; overlong and surrogate
    // forms are refused with the rest, as no terminal types them.
    const std::size_t length = lead < 0x80 ? 1 : (lead & 0xe0) == 0xc0 ? 2 : (lead & 0xf0) == 0xe0 ? 3 : 0;
    if (length == 0 || at + length > utf8.size()) return std::nullopt;
    char32_t ch = length == 1 ? lead : lead & (length == 2 ? 0x1f : 0x0f);
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(utf8[at + i]);
      if ((next & 0xc0) != 0x80) return std::nullopt;
      ch = (ch << 6) | (next & 0x3f);
    }
    if ((length == 2 && ch < 0x80) || (length == 3 && (ch < 0x800 || (ch >= 0xd800 && ch < 0xe000)))) {
      return std::nullopt;
    }
    const int byte = platform::unicode_to_cp437(ch);
    if (byte < 0) return std::nullopt;
    out += static_cast<char>(byte);
    at += length;
  }
  return out;
}

std::string json_number(float value) {
  // JSON has no NaN or infinity; the door counts such a wallet as no money.
  if (!std::isfinite(value)) value = 0;
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace players
