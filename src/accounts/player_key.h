// The key that finds a caller's record: the first name, a blank, and the rest of the
// full name with every character after its first raised by 32 (DOE gives Doe).
#pragma once

#include <string>
#include <string_view>

namespace accounts {

std::string make_player_key(std::string_view first_name, std::string_view rest_of_name);

}  // namespace accounts
