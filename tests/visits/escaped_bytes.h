// The text form of raw bytes in the visit cases: printable ASCII as it is, a backslash
// as \\, ESC as \e, CR, LF, FF, BS, BEL and TAB as \r \n \f \b \a \t, every other byte
// as \xHH. A rendering breaks its lines after each LF (and the CR a line end may add
// after it), so one output line is one line of the file; newlines in the text are
// layout only, and a blank that would end a line is written \x20 so no editor drops it.
#pragma once

#include <string>
#include <string_view>

namespace visits {

std::string escape_bytes(std::string_view bytes);
// The same escapes on one line, with no line breaks and blanks kept as they are.
std::string escape_inline(std::string_view bytes);
// The bytes a text form stands for; a malformed escape throws std::invalid_argument.
std::string unescape_bytes(std::string_view text);

}  // namespace visits
