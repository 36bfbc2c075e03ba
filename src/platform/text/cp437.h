// Code page 437, the PC's character set, as Unicode: every byte of the local screen has
// a glyph (the control codes too, drawn as the PC's video card drew them), and a key the
// sysop types as Unicode finds its byte back.
#pragma once

namespace platform {

// The glyph the PC showed for `byte`; 0 shows as a blank.
char32_t cp437_to_unicode(unsigned char byte);

// The byte for a character, or -1 when code page 437 has none. ASCII maps to itself.
int unicode_to_cp437(char32_t ch);

}  // namespace platform
