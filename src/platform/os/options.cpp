// The option reader: one pass, no state beyond the list it gives back.
#include "platform/os/options.h"

#include <algorithm>

namespace platform {
namespace {

const Option* spelled(const OptionGrammar& grammar, std::string_view arg) {
  for (const Option& option : grammar.options) {
    if (std::find(option.names.begin(), option.names.end(), arg) != option.names.end()) return &option;
  }
  return nullptr;
}

// A long name written in full, or else shortened to a start only one option has.
const Option* long_option(const OptionGrammar& grammar, std::string_view name) {
  if (const Option* exact = spelled(grammar, name)) return exact;
  const Option* found = nullptr;
  for (const Option& option : grammar.options) {
    const bool fits = std::any_of(option.names.begin(), option.names.end(), [&](std::string_view spelling) {
      return spelling.starts_with("--") && spelling.starts_with(name);
    });
    if (!fits) continue;
    if (found != nullptr) return nullptr;
    found = &option;
  }
  return found;
}

}  // namespace

std::vector<Argument> read_arguments(int argc, const char* const* argv, const OptionGrammar& grammar) {
  using Kind = Argument::Kind;
  std::vector<Argument> read;
  const bool gnu = grammar.style == OptionStyle::gnu;
  bool options_over = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options_over) {
      read.push_back({Kind::word, 0, arg, arg});
      continue;
    }
    if (gnu && arg == "--") {
      options_over = true;
      continue;
    }
    const Option* option = nullptr;
    std::string value;
    bool valued = false;  // by "=" within the argument
    if (gnu && arg.size() > 2 && arg.starts_with("--")) {
      const std::size_t equals = arg.find('=');
      option = long_option(grammar, std::string_view(arg).substr(0, equals));
      if (option != nullptr && equals != std::string::npos) {
        if (!option->takes_value) option = nullptr;
        value = arg.substr(equals + 1);
        valued = true;
      }
      if (option == nullptr) {
        read.push_back({Kind::unknown_option, 0, {}, arg});
        return read;
      }
    } else {
      option = spelled(grammar, arg);
    }
    if (option == nullptr) {
      const bool option_like =
          gnu ? arg.size() > 1 && arg[0] == '-' : arg.starts_with("--") && !grammar.unknown_are_words;
      if (option_like) {
        read.push_back({Kind::unknown_option, 0, {}, arg});
        return read;
      }
      read.push_back({Kind::word, 0, arg, arg});
      if (grammar.style == OptionStyle::leading) options_over = true;
      continue;
    }
    if (option->takes_value && !valued) {
      if (i + 1 >= argc) {
        read.push_back({Kind::missing_value, option->id, {}, arg});
        return read;
      }
      value = argv[++i];
    }
    read.push_back({Kind::option, option->id, value, arg});
    if (option->ends_options) options_over = true;
  }
  return read;
}

}  // namespace platform
