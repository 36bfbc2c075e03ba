// Raising by 32 lowers capitals, but it also turns a blank into "@" and a hyphen
// into "M"; existing records hold keys made that way, so the rule stays as it is.
#include "accounts/player_key.h"

#include <algorithm>

namespace accounts {
namespace {

std::string without_free_mark(std::string_view text) {
  std::string kept(text);
  std::erase(kept, '%');
  return kept;
}

// The name without the mark and then without its trailing blanks, as the bridge leaves it.
std::string name_part(std::string_view text) {
  std::string kept = without_free_mark(text);
  while (!kept.empty() && kept.back() == ' ') kept.pop_back();
  return kept;
}

}  // namespace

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

std::string caller_key(std::string_view first_name_field, std::string_view full_name_field) {
  const std::size_t blank = full_name_field.find(' ');
  const std::string_view rest =
      blank == std::string_view::npos ? full_name_field : full_name_field.substr(blank + 1);
  // A player whose name held the mark would leave a record the next newcomer takes.
  // The mark goes from the names, as the drop-file bridge drops it, and then from the
  // key too, where raising a code 5 makes one.
  return without_free_mark(make_player_key(name_part(first_name_field), name_part(rest)));
}

}  // namespace accounts
