// A command line read as a list of options and words, in the order written. The
// command says which options it takes and how they are written; what an option or a
// word means, and what to say about one that is wrong, is the command's own. A wrong
// argument ends the list, so a command meets the first fault where it stands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An option a command takes, under each of its spellings ("--help", "-h").
struct Option {
  int id = 0;
  std::vector<std::string_view> names;
  bool takes_value = false;
  // What follows it are words, whatever they look like.
  bool ends_options = false;
};

enum class OptionStyle {
  // As GNU getopt_long reads long options: anywhere among the words, a name shortened to
  // any start that no other option shares, the value after "=" or as the next argument,
  // "--" ending the options. Any other argument that begins with "-" is a fault.
  gnu,
  // Before the first word only, each by its full name, its value the next argument.
  leading,
  // Anywhere among the words, each by its full name, its value the next argument.
  anywhere,
};

struct OptionGrammar {
  std::vector<Option> options;
  OptionStyle style = OptionStyle::gnu;
  // Outside the gnu style an unknown "--word" is a fault, unless it is taken as a word.
  bool unknown_are_words = false;
};

struct Argument {
  enum class Kind {
    option,
    word,
    unknown_option,  // no such option, a shortening that fits several, or a value it takes none of
    missing_value,   // the last argument, an option that needs a value
  };
  Kind kind = Kind::word;
  int id = 0;           // the option's
  std::string value;    // the option's value, or the word
  std::string written;  // the argument as given
};

// The arguments after the program's name; a fault, if any, is the last.
std::vector<Argument> read_arguments(int argc, const char* const* argv, const OptionGrammar& grammar);

}  // namespace platform
