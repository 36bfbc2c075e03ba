// BBSDEV.DRP, the drop file of newer hosts: 19 lines of UTF-8 that tell the caller's
// line, alias, screen, character set, forced log-off time and the local display wish.
// It is read strictly: a field the door cannot use is refused with its line named, so
// that a host's mistake is mended at the host rather than guessed at here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bbs/drop_file.h"

namespace bridge {

// The environment variable a host names the file in, by its absolute path.
inline constexpr const char* bbsdev_variable = "BBSDEV_DRP";
// The environment variable that gives the door the host's deadline in Unix seconds.
inline constexpr const char* deadline_variable = "DICEY_DEADLINE";

// The caller from the text of a BBSDEV.DRP named `name`; `now` (Unix seconds) turns the
// deadline into the minutes left.
DropCaller parse_bbsdev(std::string_view text, const std::string& name, std::int64_t now);

// Unix seconds of an RFC 3339 date-time ("2026-09-21T23:30:00Z", "...+02:00"); a second
// fraction is dropped, so that the time given is never overstepped. Nothing when the
// text is no such time.
std::optional<std::int64_t> rfc3339_seconds(std::string_view text);

// The character set an IANA name or alias (any case) stands for, of those the door
// writes: "ibm437", "utf-8" or "us-ascii"; nothing for any other.
std::optional<std::string> charset_named(std::string_view name);

// "2026-09-21T23:30:00Z" for Unix seconds.
std::string utc_text(std::int64_t seconds);

}  // namespace bridge
