// Refusals said on the standard error.
#include "platform/os/refusal.h"

#include <cstdio>

namespace platform {

int told(const Refusal& refusal) {
  std::fflush(stdout);
  std::fwrite(refusal.text.data(), 1, refusal.text.size(), stderr);
  std::fflush(stderr);
  return refusal.status;
}

Refusal wrong_use(std::string_view program, std::string_view why) {
  const std::string name(program);
  return {2, name + ": " + std::string(why) + "\nTry '" + name + " --help'.\n"};
}

}  // namespace platform
