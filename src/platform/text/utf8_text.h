// Code page 437 written as UTF-8, for a caller's UTF-8 terminal, the sysop's terminal and
// JSON: 0x00-0x7F stay as they are, 0x80-0xFF become their glyphs, none of which needs
// four bytes.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `bytes` in code page 437 as UTF-8.
std::string cp437_to_utf8(std::string_view bytes);

// Appends `ch`, a glyph of the table (below U+10000), to `out` in UTF-8.
void append_utf8(std::string& out, char32_t ch);

// A JSON string, quotes included, of `bytes` read as code page 437: a quote and a
// backslash escaped, control codes (and DEL) as \u00NN, every other byte as its glyph.
std::string json_string(std::string_view bytes);

}  // namespace platform
