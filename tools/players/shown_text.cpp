// Escapes per byte: the file's bytes are single characters of code page 437.
#include "tools/players/shown_text.h"

#include <charconv>
#include <cmath>

#include "platform/line/utf8_line.h"
#include "platform/text/cp437.h"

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

std::string json_string(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (control_code(byte)) {
      out += "\\u00";
      out += hex_digits[byte >> 4];
      out += hex_digits[byte & 0xf];
    } else {
      append_glyph(out, byte);
    }
  }
  return out + '"';
}

std::string json_number(float value) {
  // JSON has no NaN or infinity; the door counts such a wallet as no money.
  if (!std::isfinite(value)) value = 0;
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace players
