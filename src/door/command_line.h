// The door's command line: the configuration file's path and the "/NETWORK" option.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace door {

struct CommandLine {
  std::string config_path;
  bool network_mode = false;
};

// Whether a path names an existing file (not a folder).
using FileExists = std::function<bool(const std::string&)>;

// A text that begins with "/" and, once a separate "/NETWORK" word is taken out, names
// a file that `file_exists` finds is that path as written, letter case kept: a Linux
// host names the configuration by its full path. Anything else is read the DOS way,
// in capitals with the leading slash blanked.
CommandLine parse_command_line(std::string_view argument_text, const FileExists& file_exists = {});

// The real file system's answer, for parse_command_line.
bool names_existing_file(const std::string& path);

// Drops trailing blanks; an empty text stays empty.
std::string trim_trailing_blanks(std::string text);

}  // namespace door
