#include "platform/text/ascii_text.h"

namespace platform {
namespace {

// 0x80 to 0xA5: the PC's Latin letters, where a bare letter reads for them.
constexpr std::string_view letters = "CueaaaaceeeiiiAAE??ooouuyOUc???faiounN";

}  // namespace

char cp437_to_ascii(unsigned char byte) {
  if (byte < 0x80) return static_cast<char>(byte);
  if (byte < 0x80 + letters.size()) return letters[byte - 0x80];
  // The box-drawing characters, single and double lines.
  if (byte == 0xB3 || byte == 0xBA) return '|';
  if (byte == 0xC4) return '-';
  if (byte == 0xCD) return '=';
  if (byte >= 0xB4 && byte <= 0xDA) return '+';
  // Shades and blocks.
  if ((byte >= 0xB0 && byte <= 0xB2) || (byte >= 0xDB && byte <= 0xDF)) return '#';
  return '?';
}

std::string cp437_to_ascii(std::string_view bytes) {
  std::string text(bytes);
  for (char& c : text) c = cp437_to_ascii(static_cast<unsigned char>(c));
  return text;
}

}  // namespace platform
