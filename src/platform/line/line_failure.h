// How every caller line reports a failure of its own: failure 57, naming the line and
// what failed on it, and the place in the source that raised it.
#pragma once

#include <source_location>
#include <string>

namespace platform {

// `err`, when not 0, is the errno value that explains the failure.
[[noreturn]] void throw_line_failure(const std::string& line, const std::string& what, int err = 0,
                                     std::source_location where = std::source_location::current());

}  // namespace platform
