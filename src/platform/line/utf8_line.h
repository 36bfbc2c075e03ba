// A caller whose terminal speaks UTF-8 (DICEY_CHARSET=utf-8): every byte the door sends
// is code page 437 and leaves as its Unicode glyph in UTF-8, the box and dice characters
// included. ASCII, and with it every control code and ANSI sequence, passes unchanged;
// the caller's input is passed on as it comes. Still one write per send.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/line/wrapped_line.h"

namespace platform {

// `bytes` in code page 437 as UTF-8: 0x00-0x7F as they are, 0x80-0xFF as their glyphs.
std::string cp437_to_utf8(std::string_view bytes);

// Appends `ch`, a glyph of the table (below U+10000), to `out` in UTF-8.
void append_utf8(std::string& out, char32_t ch);

class Utf8Line : public WrappedLine {
 public:
  using WrappedLine::WrappedLine;
  void send(std::string_view bytes, bool line_end) override { wire().send(cp437_to_utf8(bytes), line_end); }
};

}  // namespace platform
