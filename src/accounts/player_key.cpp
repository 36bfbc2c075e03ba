// Raising by 32 lowers capitals, but it also turns a blank into "@" and a hyphen
// into "M"; existing records hold keys made that way, so the rule stays as it is.
#include "accounts/player_key.h"

namespace accounts {

std::string make_player_key(std::string_view first_name, std::string_view rest_of_name) {
  std::string key;
  key.reserve(first_name.size() + 1 + rest_of_name.size());
  key.append(first_name);
  key += ' ';
  for (std::size_t i = 0; i < rest_of_name.size(); ++i) {
    const unsigned code = static_cast<unsigned char>(rest_of_name[i]);
    // A code of 224 or more has no character 32 above it in an 8-bit set; such a
    // character is kept unchanged rather than wrapped round to a control code.
    key += i == 0 || code + 32 > 255 ? rest_of_name[i] : static_cast<char>(code + 32);
  }
  return key;
}

}  // namespace accounts
