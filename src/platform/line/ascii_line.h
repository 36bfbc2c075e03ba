// A caller whose terminal shows plain ASCII alone (DICEY_CHARSET=us-ascii): every byte the
// door sends leaves as its ASCII stand-in, the boxes and dice drawn in | - +. Control codes
// and ANSI sequences pass unchanged; the caller's input is passed on as it comes. Still
// one write per send.
#pragma once

#include <string_view>

#include "platform/line/wrapped_line.h"
#include "platform/text/ascii_text.h"

namespace platform {

class AsciiLine : public WrappedLine {
 public:
  using WrappedLine::WrappedLine;
  void send(std::string_view bytes, bool line_end) override { wire().send(cp437_to_ascii(bytes), line_end); }
};

}  // namespace platform
