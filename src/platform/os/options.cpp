// The option reader: one pass, no state beyond the list it gives back.
#include "platform/os/options.h"

#include <algorithm>

namespace platform {
namespace {

const OptionSpec* spelled(const OptionGrammar& grammar, std::string_view arg) {
  for (const OptionSpec& spec : grammar.options) {
    if (std::find(spec.names.begin(), spec.names.end(), arg) != spec.names.end()) return &spec;
  }
  return nullptr;
}

// A long name written in full, or else shortened to a start only one option has.
const OptionSpec* long_option(const OptionGrammar& grammar, std::string_view name) {
  if (const OptionSpec* exact = spelled(grammar, name)) return exact;
  const OptionSpec* found = nullptr;
  for (const OptionSpec& spec : grammar.options) {
    const bool fits = std::any_of(spec.names.begin(), spec.names.end(), [&](std::string_view spelling) {
      return spelling.starts_with("--") && spelling.starts_with(name);
    });
    if (!fits) continue;
    if (found != nullptr) return nullptr;
    found = &spec;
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
    const OptionSpec* spec = nullptr;
    std::string value;
    bool valued = false;  // by "=" within the argument
    if (gnu && arg.size() > 2 && arg.starts_with("--")) {
      const std::size_t equals = arg.find('=');
      spec = long_option(grammar, std::string_view(arg).substr(0, equals));
      if (spec != nullptr && equals != std::string::npos) {
        if (!spec->takes_value) spec = nullptr;
        value = arg.substr(equals + 1);
        valued = true;
      }
      if (spec == nullptr) {
        read.push_back({Kind::unknown_option, 0, {}, arg});
        return read;
      }
    } else {
      spec = spelled(grammar, arg);
    }
    if (spec == nullptr) {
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
    if (spec->takes_value && !valued) {
      if (i + 1 >= argc) {
        read.push_back({Kind::missing_value, spec->id, {}, arg});
        return read;
      }
      value = argv[++i];
    }
    read.push_back({Kind::option, spec->id, value, arg});
    if (spec->ends_options) options_over = true;
  }
  return read;
}

}  // namespace platform
