// The check every file name passes before it reaches the file system. The system
// calls take C strings, so a NUL inside a name (from a configuration file) would cut
// it short and open some other file without a word. And a path split into its folder
// and its last part.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Throws failure 64 (bad file name) for an empty name or one holding a NUL.
void check_file_name(std::string_view name);

struct PathParts {
  std::string dir;   // "." or the folder, without a trailing slash unless "/"
  std::string base;  // the file name
};

PathParts split_path(const std::string& path);

}  // namespace platform
