// Bytes from the player file made safe to print. A name or a date in the file may
// hold any byte, and a control code sent to the sysop's terminal could move the
// cursor, retitle the window or worse; every one is written as an escape instead.
// The file is code page 437, so the other bytes leave as their glyphs in UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace players {

// For the terminal: control codes (and DEL) as \xNN, a backslash as "\\".
std::string plain_text(std::string_view bytes);
// For text that is the terminal's own already (a typed argument): only control
// codes escaped, as above.
std::string typed_text(std::string_view text);
// A name typed on a UTF-8 terminal in the file's code page 437, so that "JÜRGEN" finds
// the bytes PCBoard wrote; nothing when the text is not UTF-8 or holds a character
// the code page lacks.
std::optional<std::string> cp437_of_typed(std::string_view utf8);
// A JSON number for a wallet: the shortest text that reads back as the same single.
std::string json_number(float value);

}  // namespace players
