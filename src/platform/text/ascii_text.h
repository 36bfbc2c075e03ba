// Code page 437 in plain ASCII, for a caller whose terminal shows neither code page 437
// nor UTF-8: lines and corners of the boxes and dice become | - = +, blocks #, the PC's
// accented letters their bare letter, and every other byte above 127 a question mark.
// ASCII, and with it every control code and ANSI sequence, passes unchanged.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The ASCII character that stands for `byte`.
char cp437_to_ascii(unsigned char byte);

// `bytes` in code page 437 as ASCII, byte for byte.
std::string cp437_to_ascii(std::string_view bytes);

}  // namespace platform
