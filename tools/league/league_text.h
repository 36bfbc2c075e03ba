// Text from another BBS made safe to show: control codes dropped. CRC-32 for the league
// files' last line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace league {

// `text` without its control codes, by the rule every text from outside follows (the
// UTF-8 form of a C1 control goes too), blanks at either end trimmed.
std::string cleaned(std::string_view text);

// The CRC-32 of ISO-HDLC (zip's), of `bytes`.
std::uint32_t crc32(std::string_view bytes);

}  // namespace league
