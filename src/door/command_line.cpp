#include "door/command_line.h"

#include <cctype>

namespace door {

std::string trim_trailing_blanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

CommandLine parse_command_line(std::string_view argument_text) {
  std::string text(argument_text);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
  // The slash goes before the option is looked for, so "/NETWORK" written first is lost.
  if (!text.empty() && (text[0] == '/' || text[0] == '\\')) text[0] = ' ';

  CommandLine result;
  const std::string option = "/NETWORK";
  if (const auto at = text.find(option); at != std::string::npos) {
    result.network_mode = true;
    text.replace(at, option.size(), std::string(option.size(), ' '));
  }
  const auto first = text.find_first_not_of(' ');
  result.config_path = first == std::string::npos ? std::string() : trim_trailing_blanks(text.substr(first));
  return result;
}

}  // namespace door
