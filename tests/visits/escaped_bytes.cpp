// Escaping for review, and its inverse for the files a case hands the door.
#include "visits/escaped_bytes.h"

#include <cstdio>
#include <stdexcept>

namespace visits {
namespace {

// Turns raw bytes into printable text and back. Both escaping functions spell each byte through
// escape_one; escape_bytes also breaks the text after each escaped line feed, while escape_inline
// keeps it in one run. unescape_bytes drops those real line breaks, so either form gives back the
// original bytes.
void escape_one(std::string& out, unsigned char ch) {
  switch (ch) {
    case '\\':
      out += "\\\\";
      return;
    case 0x1b:
      out += "\\e";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\a':
      out += "\\a";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      break;
  }
  if (ch >= 0x20 && ch < 0x7f) {
    out += static_cast<char>(ch);
    return;
  }
  // Five chars hold the backslash, the x, two digits and the terminator. The unsigned parameter
  // keeps it to two digits: 0x9B gives \x9B.
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02X", ch);
  out += hex;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  throw std::invalid_argument(std::string("not a hex digit: ") + c);
}

}  // namespace

std::string escape_bytes(std::string_view bytes) {
  std::string out;
  std::string line;
  const auto end_line = [&] {
    // Only a last line without a line feed can end in a space, since the others end in an escape.
    if (!line.empty() && line.back() == ' ') line.replace(line.size() - 1, 1, "\\x20");
    out += line;
    out += '\n';
    line.clear();
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto ch = static_cast<unsigned char>(bytes[i]);
    escape_one(line, ch);
    if (ch != '\n') continue;
    // The serial line end that follows a CR LF belongs to the line it ends.
    if (i + 1 < bytes.size() && bytes[i + 1] == '\r' && (i + 2 == bytes.size() || bytes[i + 2] != '\n')) {
      // A CR that starts another CR LF stays with the next line: \r\n\r\n makes two lines, but
      // \r\n\rA makes \r\n\r and then A.
      escape_one(line, '\r');
      ++i;
    }
    end_line();
  }
  if (!line.empty()) end_line();
  return out;
}

std::string escape_inline(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    // A bracket would end the field it stands in.
    if (ch == ']') {
      out += "\\x5D";
    } else {
      escape_one(out, static_cast<unsigned char>(ch));
    }
  }
  return out;
}

std::string unescape_bytes(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Real line breaks are layout only; a line feed in the data must be spelled \n.
    if (c == '\n') continue;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i == text.size()) throw std::invalid_argument("a lone backslash ends the text");
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 'e':
        out += '\x1b';
        break;
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case 'f':
        out += '\f';
        break;
      case 'b':
        out += '\b';
        break;
      case 'a':
        out += '\a';
        break;
      case 't':
        out += '\t';
        break;
      case 'x':
        // Here i stands on the x, so both digits must lie within the text: \x41 gives 4 * 16 + 1 =
        // 65, and \x4 at the end throws.
        if (i + 2 >= text.size()) throw std::invalid_argument("\\x needs two hex digits");
        out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
        i += 2;
        break;
      default:
        throw std::invalid_argument(std::string("unknown escape \\") + text[i]);
    }
  }
  return out;
}

}  // namespace visits
