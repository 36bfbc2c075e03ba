// The door's command line: the configuration file's path and the "/NETWORK" option.
#pragma once

#include <string>
#include <string_view>

namespace door {

struct CommandLine {
  std::string config_path;
  bool network_mode = false;
};

CommandLine parse_command_line(std::string_view argument_text);

// Drops trailing blanks; an empty text stays empty.
std::string trim_trailing_blanks(std::string text);

}  // namespace door
