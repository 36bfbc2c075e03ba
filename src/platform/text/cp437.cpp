// The code page 437 table: the glyphs of the PC's text mode for all 256 bytes, in
// Unicode. Bytes 01-1F and 7F are the pictures the video card showed for them, not
// control codes; the upper half is the usual IBM mapping (FF is the no-break space).
#include "platform/text/cp437.h"

#include <array>

namespace platform {
namespace {

constexpr std::array<char32_t, 32> low_glyphs = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•',  // 00
    U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',  // 08
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨',  // 10
    U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',  // 18
};

constexpr std::array<char32_t, 128> high_glyphs = {
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç',       // 80
    U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',       // 88
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù',       // 90
    U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',       // 98
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º',       // A0
    U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',       // A8
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖',       // B0
    U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',       // B8
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟',       // C0
    U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',       // C8
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫',       // D0
    U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',       // D8
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ',       // E0
    U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',       // E8
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈',       // F0
    U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',  // F8
};

constexpr std::array<char32_t, 256> glyphs = [] {
  std::array<char32_t, 256> table{};
  for (int b = 0; b < 32; ++b) table[b] = low_glyphs[b];
  for (int b = 32; b < 127; ++b) table[b] = static_cast<char32_t>(b);
  table[127] = U'⌂';
  for (int b = 128; b < 256; ++b) table[b] = high_glyphs[b - 128];
  return table;
}();

}  // namespace

char32_t cp437_to_unicode(unsigned char byte) {
  return glyphs[byte];
}

int unicode_to_cp437(char32_t ch) {
  if (ch < 128) return static_cast<int>(ch);
  // Only keystrokes come this way, a few a second, so a scan of the table is plenty.
  for (int b = 1; b < 256; ++b) {
    if (glyphs[b] == ch) return b;
  }
  return -1;
}

}  // namespace platform
