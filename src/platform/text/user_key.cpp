#include "platform/text/user_key.h"

#include <algorithm>

namespace platform {

bool user_key_valid(std::string_view key) {
  return !key.empty() && key.size() <= user_key_width &&
         std::all_of(key.begin(), key.end(), [](char c) { return c > ' ' && c < '\x7f'; });
}

}  // namespace platform
