// The telnet filter as a table of caller byte streams: what reaches the door, what the
// server answers, and that neither depends on where the stream is split between reads.
#include "platform/line/telnet_filter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using platform::TelnetFilter;

// The codes are plain char, so they can stand in a braced list of char; an int such as 0xff would
// not fit a signed char there and would not compile.
constexpr char IAC = '\xff';
constexpr char DONT = '\xfe';
constexpr char DO = '\xfd';
constexpr char WONT = '\xfc';
constexpr char WILL = '\xfb';
constexpr char SB = '\xfa';
constexpr char SE = '\xf0';
constexpr char ECHO = 1;
constexpr char SGA = 3;
constexpr char TTYPE = 24;
constexpr char NAWS = 31;

// The string takes its length from the list, so a 0 among the bytes is kept; built from a char
// pointer it would end at the first 0, and several cases carry zeros inside a subnegotiation.
std::string bytes(std::initializer_list<char> list) {
  return std::string(list);
}

// One row: `input` is what the caller sends, `data` what must come through to the door and
// `replies` what must go back to the caller; `what` only labels a failure.
struct Case {
  const char* what;
  std::string input;
  std::string data;
  std::string replies;
};

// Each row meets a new filter, so its replies follow from its own input alone. In the row that
// switches echo off and on, the first DO only agrees to the offer and is silent, the first DONT is
// answered WONT, its repeat is silent, the next DO is answered WILL, and the last is silent again.
const Case cases[] = {
    {"plain keys pass", "roll t\r", "roll t\r", ""},
    {"agreeing to the offer needs no answer", bytes({IAC, DO, ECHO, IAC, DO, SGA}) + "t", "t", ""},
    {"a refused client option between keys", "a" + bytes({IAC, WILL, TTYPE}) + "b", "ab",
     bytes({IAC, DONT, TTYPE})},
    {"a server option the door lacks", bytes({IAC, DO, NAWS}), "", bytes({IAC, WONT, NAWS})},
    {"the same refusal is not given twice",
     bytes({IAC, DO, NAWS, IAC, DO, NAWS, IAC, WILL, NAWS, IAC, WILL, NAWS}), "",
     bytes({IAC, WONT, NAWS, IAC, DONT, NAWS})},
    {"the client's echo is refused", bytes({IAC, WILL, ECHO}), "", bytes({IAC, DONT, ECHO})},
    {"the client's go-ahead suppression is accepted once", bytes({IAC, WILL, SGA, IAC, WILL, SGA}), "",
     bytes({IAC, DO, SGA})},
    {"the client takes back its suppression", bytes({IAC, WILL, SGA, IAC, WONT, SGA, IAC, WONT, SGA}), "",
     bytes({IAC, DO, SGA, IAC, DONT, SGA})},
    {"WONT for an option never on is ignored", bytes({IAC, WONT, TTYPE, IAC, WONT, ECHO}), "", ""},
    {"refusing the offered echo needs no answer", bytes({IAC, DONT, ECHO}), "", ""},
    {"echo switched off after agreeing, then on again",
     bytes({IAC, DO, ECHO, IAC, DONT, ECHO, IAC, DONT, ECHO, IAC, DO, ECHO, IAC, DO, ECHO}), "",
     bytes({IAC, WONT, ECHO, IAC, WILL, ECHO})},
    {"subnegotiation is dropped", "a" + bytes({IAC, SB, TTYPE, 0}) + "xterm" + bytes({IAC, SE}) + "b", "ab",
     ""},
    {"an escaped 0xFF inside a subnegotiation does not end it",
     bytes({IAC, SB, NAWS, 0, 80, IAC, IAC, 24, IAC, SE}) + "k", "k", ""},
    {"a subnegotiation broken off by another command", bytes({IAC, SB, TTYPE, 'x', IAC, WILL, ECHO}) + "y",
     "y", bytes({IAC, DONT, ECHO})},
    {"IAC IAC is one 0xFF", "a" + bytes({IAC, IAC}) + "b",
     "a\xff"
     "b",
     ""},
    {"other commands are dropped", bytes({IAC, '\xf1', 'a', IAC, '\xf6', IAC, '\xf9', 'b'}), "ab", ""},
    {"CR NUL is one CR", std::string("x\r\0y", 4), "x\ry", ""},
    {"CR LF is one CR", "x\r\ny", "x\ry", ""},
    {"a second CR is a key of its own", "\r\r\n", "\r\r", ""},
    {"a NUL or LF not after CR passes", std::string("\0\n", 2), std::string("\0\n", 2), ""},
    {"negotiation between CR and LF", "\r" + bytes({IAC, DO, SGA}) + "\n", "\r", ""},
};

// Feeds `input` in pieces cut at the given positions and collects both outputs.
std::pair<std::string, std::string> run(const std::string& input, std::vector<std::size_t> cuts) {
  // One filter takes all the pieces, so a command cut in two is completed only by what the filter
  // remembers between calls.
  TelnetFilter filter;
  std::string data;
  std::string replies;
  std::size_t from = 0;
  // The end of the input is the last cut, so the tail is fed too, and with no cuts the whole input
  // goes in as one piece.
  cuts.push_back(input.size());
  for (std::size_t cut : cuts) {
    // Cuts are positions from the start and must not descend, or the unsigned `cut - from` would
    // wrap. Cuts 2 and 5 in 8 bytes give pieces of 2, 3 and 3.
    filter.receive(std::string_view(input).substr(from, cut - from), data, replies);
    from = cut;
  }
  return {data, replies};
}

TEST(TelnetFilter, EachCaseWholeAndSplitAnywhere) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The uncut result is checked against the table first, then serves as the measure for every
    // split.
    const auto whole = run(c.input, {});
    EXPECT_EQ(whole.first, c.data);
    EXPECT_EQ(whole.second, c.replies);
    for (std::size_t i = 1; i < c.input.size(); ++i) {
      // Starting at `i` lets both cuts fall together, which feeds an empty middle piece as well.
      for (std::size_t j = i; j < c.input.size(); ++j) {
        SCOPED_TRACE("cut at " + std::to_string(i) + " and " + std::to_string(j));
        ASSERT_EQ(run(c.input, {i, j}), whole);
      }
    }
  }
}

TEST(TelnetFilter, OffersEchoAndSuppressGoAhead) {
  EXPECT_EQ(TelnetFilter().offer(), bytes({IAC, WILL, ECHO, IAC, WILL, SGA}));
  EXPECT_EQ(TelnetFilter(true).offer(), bytes({IAC, WILL, ECHO, IAC, WILL, SGA, IAC, DO, NAWS}));
}

// `asking` goes to the filter's constructor, and an empty `size` means that no window size may be
// known at the end.
struct SizeCase {
  const char* what;
  bool asking;
  std::string input;
  std::optional<platform::ScreenSize> size;
  std::string replies;
};

// Columns come first, then rows, each as a high and a low byte: 132 is sent as 0, 132.
std::string report(int columns, int rows) {
  std::string out = bytes({IAC, SB, NAWS});
  for (int side : {columns, rows}) {
    for (int byte : {side / 256, side % 256}) {
      out += static_cast<char>(byte);
      // A size byte of 255 would read as the start of a command, so it is doubled: 511 goes out as
      // 1, 255, 255.
      if (byte == 255) out += IAC;
    }
  }
  return out + bytes({IAC, SE});
}

// In the row with a 0, the earlier 132 by 37 must be forgotten too, not kept as the last good
// size.
const SizeCase size_cases[] = {
    {"a report sent unasked is taken", false, report(132, 37), platform::ScreenSize{132, 37}, ""},
    {"an unasked offer is refused as ever", false, bytes({IAC, WILL, NAWS}), std::nullopt,
     bytes({IAC, DONT, NAWS})},
    {"an unasked offer with its report: refused as ever, the report taken", false,
     bytes({IAC, WILL, NAWS}) + report(132, 37), platform::ScreenSize{132, 37}, bytes({IAC, DONT, NAWS})},
    {"the asked client's agreement needs no answer", true, bytes({IAC, WILL, NAWS}) + report(40, 20),
     platform::ScreenSize{40, 20}, ""},
    {"the asked client's refusal needs no answer", true, bytes({IAC, WONT, NAWS}), std::nullopt, ""},
    {"an escaped 0xFF side", true, report(255, 511), platform::ScreenSize{255, 511}, ""},
    {"the last report counts", false, report(132, 37) + "t" + report(100, 30), platform::ScreenSize{100, 30},
     ""},
    {"a report of 0 says nothing", false, report(132, 37) + report(0, 37), std::nullopt, ""},
    {"a report of the wrong length is none", false, bytes({IAC, SB, NAWS, 0, 80, 0, 25, 0, IAC, SE}),
     std::nullopt, ""},
    {"another option's parameters are none", false, bytes({IAC, SB, TTYPE, 0, 80, 0, 25, IAC, SE}),
     std::nullopt, ""},
};

TEST(TelnetFilter, WindowSizeReportsWholeAndSplitAnywhere) {
  for (const SizeCase& c : size_cases) {
    SCOPED_TRACE(c.what);
    // Both ends are included, so the first or the second piece may be empty.
    for (std::size_t cut = 0; cut <= c.input.size(); ++cut) {
      SCOPED_TRACE("cut at " + std::to_string(cut));
      TelnetFilter filter(c.asking);
      std::string data;
      std::string replies;
      filter.receive(std::string_view(c.input).substr(0, cut), data, replies);
      filter.receive(std::string_view(c.input).substr(cut), data, replies);
      ASSERT_EQ(filter.window_size(), c.size);
      ASSERT_EQ(replies, c.replies);
    }
  }
}

TEST(TelnetFilter, OutputDoublesEvery0xFF) {
  // Text already in the string shows that `escape` appends and does not overwrite.
  std::string out = "kept";
  // The literal is broken before the b because a hex escape takes in every hex digit that follows
  // it.
  TelnetFilter::escape(
      "a\xff\xff"
      "b",
      out);
  EXPECT_EQ(out,
            "kepta\xff\xff\xff\xff"
            "b");
}

// A request repeated is answered no more than once, for every verb and option, so two
// ends that both repeat themselves cannot talk in a loop.
TEST(TelnetFilter, RepeatedRequestsGetNoFurtherAnswer) {
  for (char verb : {WILL, WONT, DO, DONT}) {
    // The counter is an int because an 8-bit one could never reach 256 and the loop would not end.
    for (int opt = 0; opt < 256; ++opt) {
      const std::string once = bytes({IAC, verb, static_cast<char>(opt)});
      // Without the cast to unsigned char, WILL would be shown as -5 instead of 251 where char is
      // signed.
      SCOPED_TRACE("verb " + std::to_string(static_cast<unsigned char>(verb)) + " option " +
                   std::to_string(opt));
      // Three requests must draw the same replies as one, so whatever the first is answered, the
      // second and third must be met with silence.
      ASSERT_EQ(run(once + once + once, {}).second, run(once, {}).second);
    }
  }
}

}  // namespace
