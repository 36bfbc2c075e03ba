// The host's stable key of a caller, as the door takes it from a drop file or its
// environment: short printable ASCII, so that it can sit in a fixed field of the key
// map and be shown in a message or a listing as it is.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// The environment variable that gives the door the host's user key.
inline constexpr const char* user_key_variable = "DICEY_USER_KEY";
inline constexpr std::size_t user_key_width = 64;

// Whether a host's user key can be kept: 1 to 64 printable ASCII characters, no blank.
// A UUID, a number or a name@host all are.
bool user_key_valid(std::string_view key);

}  // namespace platform
