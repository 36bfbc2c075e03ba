// Text from outside (a host's drop file, another BBS's league file, a name in a folder
// the mailer fills) on its way to a screen, a file every caller is shown, or a log.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `text` without control codes: C0 and DEL dropped (a tab becomes a blank), and the
// UTF-8 form of a C1 control (0xC2 then 0x80 to 0x9F), which a UTF-8 terminal reads as
// one. The PC's own letters above 127 stay. Bytes in `also_dropped` go too. Dropping a
// byte joins its neighbours, so the rule is applied again until nothing more goes.
std::string without_controls(std::string_view text, std::string_view also_dropped = {});

// `text` for a log line with fixed columns: each C0 byte, DEL and UTF-8 C1 control
// becomes one '?', so a name keeps its column and no control reaches a reader's terminal.
std::string marked_controls(std::string_view text);

// `text` quoted for a log line or a message: printable ASCII as it is, every other byte
// as \xHH, so a file name shows what it holds and no byte of it reaches a terminal raw.
std::string quoted_bytes(std::string_view text);

}  // namespace platform
