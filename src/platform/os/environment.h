// The door reads its settings from the environment it was given as a list of
// NAME=value entries, so that a test can hand it one of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The value of `name`; the last definition wins, and none gives an empty text.
std::string environment_value(const std::vector<std::string>& environment, std::string_view name);

}  // namespace platform
