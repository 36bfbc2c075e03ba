// A caller whose terminal speaks UTF-8 (DICEY_CHARSET=utf-8): every byte the door sends
// is code page 437 and leaves as its Unicode glyph in UTF-8, the box and dice characters
// included. ASCII, and with it every control code and ANSI sequence, passes unchanged;
// the caller's input is passed on as it comes. Still one write per send.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/line/wrapped_line.h"
#include "platform/text/utf8_text.h"

namespace platform {

class Utf8Line : public WrappedLine {
 public:
  using WrappedLine::WrappedLine;
  void send(std::string_view bytes, bool line_end) override { wire().send(cp437_to_utf8(bytes), line_end); }
};

}  // namespace platform
