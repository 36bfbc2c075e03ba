#include "platform/text/utf8_text.h"

#include "platform/text/cp437.h"

namespace platform {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

}  // namespace

void append_utf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
    return;
  }
  if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
  } else {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (ch & 0x3F));
}

std::string cp437_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 3);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      append_utf8(out, cp437_to_unicode(byte));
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
    } else if (byte < 0x20 || byte == 0x7f) {
      out += "\\u00";
      out += hex_digits[byte >> 4];
      out += hex_digits[byte & 0xf];
    } else if (byte < 0x80) {
      out += c;
    } else {
      append_utf8(out, cp437_to_unicode(byte));
    }
  }
  return out + '"';
}

}  // namespace platform
