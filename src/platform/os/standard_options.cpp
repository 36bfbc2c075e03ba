// The version comes from the build's one definition of it, given to this file alone.
#include "platform/os/standard_options.h"

#include <cstdio>

#ifndef DICEY_VERSION
#error "the build defines DICEY_VERSION"
#endif

namespace platform {

std::string_view project_version() {
  return DICEY_VERSION;
}

std::string version_text(std::string_view program) {
  return std::string(program) + " (DICEY) " + std::string(project_version()) + "\n";
}

std::optional<int> answer_standard_option(int argc, const char* const* argv, std::string_view program,
                                          std::string_view usage) {
  if (argc != 2 || argv[1] == nullptr) return std::nullopt;
  const std::string_view option = argv[1];
  std::string text;
  if (option == "--help" || option == "-h") {
    text = usage;
  } else if (option == "--version") {
    text = version_text(program);
  } else {
    return std::nullopt;
  }
  return answer(text);
}

int answer(std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  return std::fflush(stdout) == 0 && written ? 0 : 1;
}

}  // namespace platform
