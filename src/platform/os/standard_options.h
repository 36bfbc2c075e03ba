// The options every DICEY command answers alike, given alone on its command line:
// --help and -h print the command's usage, --version the project's version. Nothing
// else happens: no file is opened, no terminal touched.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The version of the DICEY programs, as the build names it.
std::string_view project_version();

// "dicey-launch (DICEY) 1.5", with its line end.
std::string version_text(std::string_view program);

// When the arguments after the program's name are just --help, -h or --version, prints
// the usage or the version on the standard output and gives the exit status: 0, or 1
// when the text could not be written. Any other command line, these words among others
// or in another spelling included, is left to the command.
std::optional<int> answer_standard_option(int argc, const char* const* argv, std::string_view program,
                                          std::string_view usage);

// Prints a command's answer on the standard output: 0, or 1 when it could not be written.
int answer(std::string_view text);

}  // namespace platform
