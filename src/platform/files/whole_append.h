// Appending a whole piece of text to a file that others append to as well: under the
// file's lock, in one write, so no reader sees it in two parts and no other appender's
// text lands inside it; a part that a full disk cut short is taken back, so the file
// never keeps half of it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Appends `text` to `fd` (opened with O_APPEND) whole or not at all; a failure is the
// RuntimeFailure of its errno, a short write that of ENOSPC. `what` names the file.
void append_whole(int fd, std::string_view text, const std::string& what);

}  // namespace platform
