// The code page 437 table: the glyphs the local screen shows for the door's bytes, and
// the way back for the characters the sysop types.
#include "platform/text/cp437.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct Glyph {
  unsigned char byte;
  char32_t glyph;
};

TEST(Cp437, ShowsEachByteAsThePcGlyph) {
  const Glyph cases[] = {
      // The single-line frame: corners, edges.
      {0xDA, U'┌'},
      {0xC4, U'─'},
      {0xBF, U'┐'},
      {0xB3, U'│'},
      {0xC0, U'└'},
      {0xD9, U'┘'},
      // Double lines, joints, shading and blocks.
      {0xC9, U'╔'},
      {0xCD, U'═'},
      {0xBB, U'╗'},
      {0xBA, U'║'},
      {0xC8, U'╚'},
      {0xBC, U'╝'},
      {0xC5, U'┼'},
      {0xC3, U'├'},
      {0xB4, U'┤'},
      {0xC2, U'┬'},
      {0xC1, U'┴'},
      {0xB0, U'░'},
      {0xB1, U'▒'},
      {0xB2, U'▓'},
      {0xDB, U'█'},
      {0xDC, U'▄'},
      {0xDF, U'▀'},
      // ASCII stays itself.
      {0x2A, U'*'},
      {0x20, U' '},
      {0x41, U'A'},
      {0x7E, U'~'},
      // Accented letters, currency, Greek and maths.
      {0x80, U'Ç'},
      {0x81, U'ü'},
      {0x82, U'é'},
      {0x8E, U'Ä'},
      {0x99, U'Ö'},
      {0xA4, U'ñ'},
      {0x9C, U'£'},
      {0x9E, U'₧'},
      {0xE0, U'α'},
      {0xE1, U'ß'},
      {0xE3, U'π'},
      {0xE6, U'µ'},
      {0xEC, U'∞'},
      {0xF1, U'±'},
      {0xF8, U'°'},
      {0xFB, U'√'},
      {0xFD, U'²'},
      {0xFE, U'■'},
      {0xFF, U'\u00A0'},
      // The control codes as the video card drew them; 0 is a blank cell.
      {0x00, U' '},
      {0x01, U'☺'},
      {0x02, U'☻'},
      {0x03, U'♥'},
      {0x04, U'♦'},
      {0x05, U'♣'},
      {0x06, U'♠'},
      {0x07, U'•'},
      {0x0D, U'♪'},
      {0x10, U'►'},
      {0x11, U'◄'},
      {0x18, U'↑'},
      {0x19, U'↓'},
      {0x1A, U'→'},
      {0x1B, U'←'},
      {0x1E, U'▲'},
      {0x1F, U'▼'},
      {0x7F, U'⌂'},
  };
  for (const Glyph& c : cases) {
    EXPECT_EQ(cp437_to_unicode(c.byte), c.glyph) << "byte " << int{c.byte};
  }
}

TEST(Cp437, EveryByteButTheBlankOfZeroMapsBackToItself) {
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<unsigned char>(b))), b) << "byte " << b;
  }
  EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(0)), ' ');
}

TEST(Cp437, CharactersOutsideTheCodePageHaveNoByte) {
  for (char32_t ch : {U'€', U'ő', U'Ж', U'\u0080', U'\u00A9', U'😀'}) {
    EXPECT_EQ(unicode_to_cp437(ch), -1) << "U+" << std::hex << static_cast<unsigned>(ch);
  }
}

}  // namespace
}  // namespace platform
