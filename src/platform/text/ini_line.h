// The line rules the door's INI files share (dicey.ini, league.cfg): a comment starts
// with ";" or "#" at a line's start, or with ";" after a blank; names are read in any
// letter case.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `text` without blanks and tabs at either end, nor a CR left by a DOS editor.
std::string_view ini_trim(std::string_view text);

// The line's content: its comment cut off, trimmed; empty for a comment line.
std::string_view ini_content(std::string_view line);

// `text` with A to Z as a to z.
std::string ini_lower(std::string_view text);

}  // namespace platform
