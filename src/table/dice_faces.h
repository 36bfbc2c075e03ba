// The dice as small boxes of code page 437 box-drawing bytes, five rows of ten bytes
// per face, each row shown in the die's colour after an indent.
#pragma once

#include <cstdint>
#include <string_view>

#include "term/talk.h"

namespace table {

void draw_face(term::Talk& talk, std::int16_t face, term::Colour colour, std::string_view indent);

}  // namespace table
