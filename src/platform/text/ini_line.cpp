#include "platform/text/ini_line.h"

namespace platform {

std::string_view ini_trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

std::string_view ini_content(std::string_view line) {
  const std::string_view trimmed = ini_trim(line);
  if (!trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#')) return {};
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == ';' && (line[i - 1] == ' ' || line[i - 1] == '\t')) return ini_trim(line.substr(0, i));
  }
  return trimmed;
}

std::string ini_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace platform
