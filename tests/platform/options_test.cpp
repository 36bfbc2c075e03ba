// The option reader: each style's options, words and faults, in the order written.
#include "platform/os/options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::OptionStyle;

// Numbering starts at 1 because shown() uses the id as an index into its name table, where slot 0
// is an empty string. A new id needs its name at the same position there.
enum Id { home = 1, stdio, node, no_display, help, json, list };

struct Reading {
  OptionStyle style;
  std::vector<const char*> args;
  const char* read;  // each argument as "kind:text", by blanks
  // When true, an undeclared option is expected back as a word, and reading goes on past it.
  bool unknown_are_words = false;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter of a
// failing case, so it must stay in the same namespace as Reading.
void PrintTo(const Reading& r, std::ostream* os) {
  *os << (r.style == OptionStyle::gnu ? "gnu" : r.style == OptionStyle::leading ? "leading" : "anywhere");
  for (const char* arg : r.args) *os << " '" << arg << "'";
}

// Flattens the result into one string, so a single comparison checks kinds, texts, order and where
// reading stopped. An option without a value and one with an empty value look alike: --stdio gives
// "stdio=" and --home= gives "home=".
std::string shown(const std::vector<platform::Argument>& read) {
  static const char* const names[] = {"", "home", "stdio", "node", "no-display", "help", "json", "list"};
  std::string text;
  for (const platform::Argument& a : read) {
    if (!text.empty()) text += " ";
    switch (a.kind) {
      case platform::Argument::Kind::option:
        text += std::string(names[a.id]) + "=" + a.value;
        break;
      case platform::Argument::Kind::word:
        text += "word:" + a.value;
        break;
      case platform::Argument::Kind::unknown_option:
        // Faults show the argument as written, so --stdio=1 appears whole as "unknown:--stdio=1".
        text += "unknown:" + a.written;
        break;
      case platform::Argument::Kind::missing_value:
        text += "missing:" + a.written;
        break;
    }
  }
  return text;
}

class OptionReader : public testing::TestWithParam<Reading> {};

TEST_P(OptionReader, ReadsEachArgumentInOrderAndStopsAtTheFirstFault) {
  const Reading& r = GetParam();
  // The true after a name list marks an option that takes a value, here --home and --node.
  const platform::OptionGrammar grammar{{
                                            {home, {"--home"}, true},
                                            {stdio, {"--stdio"}},
                                            {node, {"--node"}, true},
                                            {no_display, {"--no-display"}},
                                            {help, {"--help", "-h"}},
                                            {json, {"--json"}},
                                            {.id = list, .names = {"--list"}, .ends_options = true},
                                        },
                                        r.style,
                                        r.unknown_are_words};
  // The expected strings never mention "tool": the reader has to skip argv[0]. No null pointer
  // closes this array, so argc is its only bound.
  std::vector<const char*> argv{"tool"};
  argv.insert(argv.end(), r.args.begin(), r.args.end());
  EXPECT_EQ(shown(platform::read_arguments(static_cast<int>(argv.size()), argv.data(), grammar)), r.read);
}

// A shortening counts only if it fits one option: --ho gives home, while --no fits both --node and
// --no-display and is unknown. A value splits at the first equals sign, so --home=x=y yields
// "x=y". A separate value is taken even if it looks like an option.
INSTANTIATE_TEST_SUITE_P(
    Gnu, OptionReader,
    testing::Values(Reading{OptionStyle::gnu, {"a", "--home", "x", "b"}, "word:a home=x word:b"},
                    Reading{OptionStyle::gnu, {"--home=x=y", "--home="}, "home=x=y home="},
                    Reading{OptionStyle::gnu, {"--ho", "x", "--st"}, "home=x stdio="},
                    // --no starts two options; a full name is never a shortening.
                    Reading{OptionStyle::gnu, {"--no-display", "--no"}, "no-display= unknown:--no"},
                    Reading{OptionStyle::gnu, {"--=x"}, "unknown:--=x"},
                    Reading{OptionStyle::gnu, {"--stdio=1", "--home", "x"}, "unknown:--stdio=1"},
                    Reading{OptionStyle::gnu, {"--home", "--stdio"}, "home=--stdio"},
                    Reading{OptionStyle::gnu, {"--stdio", "--node"}, "stdio= missing:--node"},
                    Reading{OptionStyle::gnu, {"-", "--", "--home", "-x"}, "word:- word:--home word:-x"},
                    Reading{OptionStyle::gnu, {"-xy", "--home", "x"}, "unknown:-xy"},
                    Reading{OptionStyle::gnu, {"-h"}, "help="}));

// The first word ends the options, and an undeclared -x counts as such a word, so the -h after it
// is a word too. Shortenings, --name=value and a bare -- are unknown here.
INSTANTIATE_TEST_SUITE_P(
    Leading, OptionReader,
    testing::Values(
        Reading{OptionStyle::leading,
                {"--home", "x", "list", "--home", "y"},
                "home=x word:list word:--home word:y"},
        Reading{OptionStyle::leading, {"-h", "-x", "-h"}, "help= word:-x word:-h"},
        Reading{OptionStyle::leading, {"--ho", "x"}, "unknown:--ho"},
        Reading{OptionStyle::leading, {"--home=x"}, "unknown:--home=x"},
        Reading{OptionStyle::leading, {"--"}, "unknown:--"},
        Reading{OptionStyle::leading, {"--home"}, "missing:--home"},
        Reading{OptionStyle::leading, {"--list", "--list", "--bogus"}, "list= word:--list word:--bogus"}));

// Options are still recognised after a word. An unknown one stops the reading before --json,
// unless unknown_are_words is set, as in the last case, where reading continues to the missing
// value of --home.
INSTANTIATE_TEST_SUITE_P(
    Anywhere, OptionReader,
    testing::Values(
        Reading{OptionStyle::anywhere, {"show", "--json", "--home", "x"}, "word:show json= home=x"},
        Reading{OptionStyle::anywhere, {"show", "--bogus", "--json"}, "word:show unknown:--bogus"},
        Reading{OptionStyle::anywhere,
                {"--bogus", "-x", "--home"},
                "word:--bogus word:-x missing:--home",
                true}));

}  // namespace
