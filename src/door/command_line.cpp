// The command line read two ways: a Linux path as written, else the DOS way, in capitals.
#include "door/command_line.h"

#include <strings.h>

#include <cctype>
#include <filesystem>
#include <optional>

namespace door {
namespace {

constexpr std::string_view network_option = "/NETWORK";

std::string without_outer_blanks(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : trim_trailing_blanks(text.substr(first));
}

// A full path from the root, with "/NETWORK" counted only as a word of its own, so that
// a folder named network in the path is not taken for the option.
std::optional<CommandLine> absolute_path(std::string text, const FileExists& file_exists) {
  if (!file_exists || text.empty() || text[0] != '/') return std::nullopt;
  CommandLine result;
  for (std::size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 1)) {
    const std::size_t start = at + 1;
    const std::size_t end = start + network_option.size();
    if (end <= text.size() &&
        ::strncasecmp(text.c_str() + start, network_option.data(), network_option.size()) == 0 &&
        (end == text.size() || text[end] == ' ')) {
      result.network_mode = true;
      text.replace(start, network_option.size(), std::string(network_option.size(), ' '));
      break;
    }
  }
  result.config_path = without_outer_blanks(text);
  if (result.config_path.empty() || !file_exists(result.config_path)) return std::nullopt;
  return result;
}

}  // namespace

std::string trim_trailing_blanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool names_existing_file(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

CommandLine parse_command_line(std::string_view argument_text, const FileExists& file_exists) {
  std::string text(argument_text);
  text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
  if (auto absolute = absolute_path(text, file_exists)) return *absolute;

  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The slash goes before the option is looked for, so "/NETWORK" written first is lost.
  if (!text.empty() && (text[0] == '/' || text[0] == '\\')) text[0] = ' ';

  CommandLine result;
  if (const auto at = text.find(network_option); at != std::string::npos) {
    result.network_mode = true;
    text.replace(at, network_option.size(), std::string(network_option.size(), ' '));
  }
  result.config_path = without_outer_blanks(text);
  return result;
}

}  // namespace door
