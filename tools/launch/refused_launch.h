// A launch refused before any door starts leaves a trace and a word: the refusal goes
// to the visit log DICEY.LOG in the home, where a sysop of a host that swallows the
// launcher's standard error will find it, and the caller is told in one plain line
// that the door is not available, rather than seeing the connection simply close.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>

namespace bridge {

// What the caller is told, whatever their terminal: plain ASCII, one line.
inline constexpr const char* refusal_notice =
    "The DICEY door is not available now; the sysop has been told.\r\n";

// Appends "MM-DD-YYYY HH:MM:SS dicey-launch: `text`" (local time `now`, control codes
// dropped) to `home`/DICEY.LOG whole, under the lock every writer of the log takes.
// The log is made only by the home's owner, so that a launch as another user (root,
// say) leaves no file the door's own user could not write later. Returns what kept the
// line out of the log, or empty when it is there.
std::string log_refusal(const std::filesystem::path& home, const std::string& text, std::time_t now);

// Sends the caller on `line` (a launcher's DICEY_COM1 name, "connect:HOST:PORT" or
// "stdio") the refusal notice, as far as the line lets: a line that is not there, or
// that takes nothing within a few seconds, is given up.
void tell_caller(const std::string& line);

}  // namespace bridge
