// The key that finds a caller's record: the first name, a blank, and the rest of the
// full name with every character after its first raised by 32 (DOE gives Doe).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace accounts {

// The caller record's two name fields hold at most this much of the names.
inline constexpr std::size_t full_name_field_width = 27;
inline constexpr std::size_t first_name_field_width = 15;

std::string make_player_key(std::string_view first_name, std::string_view rest_of_name);

// The key of the caller whose record holds these name fields, blanks and all: the first
// name field and the full name from after its first blank (all of it when it holds
// none), trailing blanks dropped. The door and the player tool both key this way.
// No key holds "%", the player file's mark of a free record: a "%" in a name is dropped.
std::string caller_key(std::string_view first_name_field, std::string_view full_name_field);

}  // namespace accounts
