// Text from another BBS made safe to show: control codes dropped, and for JSON the
// PC characters written as UTF-8 and escaped. CRC-32 for the league files' last line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace league {

// `text` without its control codes (0-31 and 127), blanks at either end trimmed.
std::string cleaned(std::string_view text);

// A JSON string, quotes included, of `text` read as code page 437.
std::string json_string(std::string_view text);

// The CRC-32 of ISO-HDLC (zip's), of `bytes`.
std::uint32_t crc32(std::string_view bytes);

}  // namespace league
