// BBSDEV.DRP as hosts write it, and a table of the files the door refuses, each with
// the line its fault is on.
#include "bbs/bbsdev_drop.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

using bridge::DropCaller;
using bridge::DropFileError;

// 2026-09-21T23:30:00Z
constexpr std::int64_t deadline = 1790033400;

// A valid drop file of 19 lines, which the other tests spoil or vary a line at a time. Line N of
// the file is element N - 1, so its order must not change.
std::vector<std::string> enigma_lines() {
  return {"1.0",
          "stdio",
          "",
          "Nightshade",
          "550e8400-e29b-41d4-a716-446655440000",
          "132",
          "37",
          "Y",
          "N",
          "1.332",
          "2026-09-21T23:30:00Z",
          "UTF-8",
          "en-US",
          "ENiGMA 1/2 v0.0.14",
          "Tallowood",
          "Night Owl",
          "30",
          "3",
          "N"};
}

// The end is added after every line, the last one included; a test that wants an unended file cuts
// it off itself.
std::string joined(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// The default `now` is 600 seconds before the deadline, 23:20:00Z, so the unchanged file leaves
// ten minutes. The time is passed in, which keeps the results free of the real clock.
DropCaller parsed(const std::string& text, std::int64_t now = deadline - 600) {
  return bridge::parse_bbsdev(text, "/bbs/node3/BBSDEV.DRP", now);
}

TEST(BbsdevDrop, AFileAsEnigmaWritesItGivesTheCaller) {
  const DropCaller caller = parsed(joined(enigma_lines()));
  EXPECT_EQ(caller.line, "stdio");
  // An alias without a blank serves as both full and first name, in capitals.
  EXPECT_EQ(caller.full_name, "NIGHTSHADE");
  EXPECT_EQ(caller.first_name, "NIGHTSHADE");
  EXPECT_TRUE(caller.ansi);
  EXPECT_EQ(caller.deadline, deadline);
  EXPECT_EQ(caller.minutes_left, 10);
  // The file says "UTF-8"; the parser gives names of character sets in lower case.
  EXPECT_EQ(caller.charset, "utf-8");
  EXPECT_EQ(caller.node, 3);
  EXPECT_EQ(caller.display, false);
  // Line ends of LF alone, and a last line without one, read the same.
  EXPECT_EQ(parsed(joined(enigma_lines(), "\n")), caller);
  // Takes off the final CR and LF, two characters.
  std::string unended = joined(enigma_lines());
  unended.resize(unended.size() - 2);
  EXPECT_EQ(parsed(unended), caller);
}

// Each case changes one line of the valid file and checks the field that follows from it, so a
// failure points at that line alone.
TEST(BbsdevDrop, TheFieldsAsTheDoorServesThem) {
  struct Case {
    int line;
    std::string value;
    std::function<void(const DropCaller&)> check;
  };
  // The times are measured against 23:20:00Z. A deadline of 23:20:01Z leaves one second, rounded
  // up to 1 minute, and 23:10:00Z has passed, which gives 0 and not a negative count. 01:30 at
  // +02:00 and 19:30 at -04:00 are both 23:30 UTC, the usual deadline.
  const std::vector<Case> cases = {
      {2, "local", [](const DropCaller& c) { EXPECT_EQ(c.line, "local"); }},
      {4, "Nuit Blanche", [](const DropCaller& c) { EXPECT_EQ(c.first_name, "NUIT"); }},
      // The alias is kept in the door's letters, code page 437.
      {4, "Zoë", [](const DropCaller& c) { EXPECT_EQ(c.full_name, "ZO\x89"); }},
      {8, "N", [](const DropCaller& c) { EXPECT_FALSE(c.ansi); }},
      // To the second, the minutes rounded up: the door counts from the deadline itself.
      {11, "2026-09-21T23:20:01Z", [](const DropCaller& c) { EXPECT_EQ(c.minutes_left, 1); }},
      {11, "2026-09-22T01:30:00+02:00", [](const DropCaller& c) { EXPECT_EQ(c.deadline, deadline); }},
      {11, "2026-09-21t19:30:00.75-04:00", [](const DropCaller& c) { EXPECT_EQ(c.deadline, deadline); }},
      {11, "2026-09-21T23:10:00Z", [](const DropCaller& c) { EXPECT_EQ(c.minutes_left, 0); }},
      {11, "",
       [](const DropCaller& c) {
         EXPECT_EQ(c.deadline, std::nullopt);
         EXPECT_EQ(c.minutes_left, 1440);
       }},
      {12, "IBM437", [](const DropCaller& c) { EXPECT_EQ(c.charset, "ibm437"); }},
      {12, "utf-8", [](const DropCaller& c) { EXPECT_EQ(c.charset, "utf-8"); }},
      {12, "US-ASCII", [](const DropCaller& c) { EXPECT_EQ(c.charset, "us-ascii"); }},
      {12, "csASCII", [](const DropCaller& c) { EXPECT_EQ(c.charset, "us-ascii"); }},
      {17, "sysop", [](const DropCaller& c) { EXPECT_EQ(c.node, 3); }},
      {19, "Y", [](const DropCaller& c) { EXPECT_EQ(c.display, true); }},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = enigma_lines();
    lines[static_cast<std::size_t>(c.line) - 1] = c.value;
    // The checks run inside lambdas, so without this trace a failure would not say which value was
    // being read.
    SCOPED_TRACE("line " + std::to_string(c.line) + " " + c.value);
    c.check(parsed(joined(lines)));
  }
  for (const char* kind : {"socket", "serial"}) {
    std::vector<std::string> lines = enigma_lines();
    lines[1] = kind;
    lines[2] = "5";
    EXPECT_EQ(parsed(joined(lines)).line, "fd:5") << kind;
  }
}

struct Malformed {
  const char* what;
  int line;  // the line changed; 0: the text is `replaced` whole
  std::string value;
  int named;  // the line the refusal names
  const char* says;
};

// GoogleTest finds this by argument lookup and prints the description for the parameter, where it
// would otherwise dump the struct's bytes.
void PrintTo(const Malformed& m, std::ostream* out) {
  *out << m.what;
}

class BbsdevRefused : public testing::TestWithParam<Malformed> {};

TEST_P(BbsdevRefused, NamingTheLine) {
  const Malformed& m = GetParam();
  std::string text;
  if (m.line == 0) {
    text = m.value;
  } else {
    std::vector<std::string> lines = enigma_lines();
    lines[static_cast<std::size_t>(m.line) - 1] = m.value;
    text = joined(lines);
  }
  // Caught by hand and not with EXPECT_THROW, because the text of the message is what is tested.
  // An exception of another type is not caught here and fails the test.
  try {
    parsed(text);
    FAIL() << "read as a caller";
  } catch (const DropFileError& e) {
    const std::string said = e.what();
    EXPECT_NE(said.find("BBSDEV.DRP line " + std::to_string(m.named) + ": "), std::string::npos) << said;
    EXPECT_NE(said.find(m.says), std::string::npos) << said;
    // A host's text never reaches the sysop's terminal raw.
    for (const char c : said) EXPECT_TRUE(static_cast<unsigned char>(c) >= 32) << said;
  }
}

std::string without_last_line() {
  std::vector<std::string> lines = enigma_lines();
  lines.pop_back();
  return joined(lines);
}

std::string socket_on(const std::string& descriptor) {
  std::vector<std::string> lines = enigma_lines();
  lines[1] = "socket";
  lines[2] = descriptor;
  return joined(lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BbsdevRefused,
    testing::Values(
        Malformed{"a byte order mark", 0, "\xEF\xBB\xBF" + joined(enigma_lines()), 1, "byte order mark"},
        Malformed{"eighteen lines", 0, without_last_line(), 19, "ends after 18 lines"},
        Malformed{"twenty lines", 0, joined(enigma_lines()) + "\r\n", 20, "19 lines"},
        Malformed{"a version to come", 1, "2.0", 1, "format version \"2.0\""},
        Malformed{"a Windows serial handle", 2, "winserial", 2, "winserial is not served"},
        Malformed{"a UART", 2, "uart", 2, "uart is not served"},
        Malformed{"a FOSSIL driver", 2, "fossil", 2, "fossil is not served"},
        Malformed{"an unknown connection", 2, "telnet", 2, "\"telnet\" is none of"},
        Malformed{"a parameter for stdio", 3, "5", 3, "takes no parameter"},
        Malformed{"a descriptor that is no number", 0, socket_on("five"), 3,
                  "\"five\" is not a whole number"},
        Malformed{"a socket without its descriptor", 2, "socket", 3, "needs the descriptor"},
        Malformed{"no alias", 4, "", 4, "no alias"},
        Malformed{"an escape in the alias", 4, "Night\x1b[2Jshade", 4, "control character"},
        Malformed{"a C1 control in the alias", 4, "Night\xC2\x9Bshade", 4, "control character"},
        Malformed{"a bare CR in a line", 15, "Tallo\rwood", 15, "control character"},
        Malformed{"bytes that are no UTF-8", 14, "Mystic \xFF", 14, "not UTF-8"},
        Malformed{"an overlong UTF-8 slash", 16, "a\xC0\xAF", 16, "not UTF-8"},
        Malformed{"an alias of letters code page 437 lacks", 4, "\xE5\xA4\x9C", 4, "cannot keep"},
        Malformed{"columns that are no number", 6, "wide", 6, "screen columns \"wide\""},
        Malformed{"no rows", 7, "0", 7, "screen rows 0 is not from 1"},
        Malformed{"an ANSI flag of yes", 8, "yes", 8, "ANSI is Y or N"},
        Malformed{"a deadline that is no time", 11, "tomorrow", 11, "no RFC 3339 time"},
        Malformed{"a deadline on a day that is not", 11, "2026-02-29T10:00:00Z", 11, "no RFC 3339 time"},
        Malformed{"a deadline without its offset", 11, "2026-09-21T23:30:00", 11, "no RFC 3339 time"},
        Malformed{"a Latin-1 caller", 12, "ISO-8859-1", 12, "\"ISO-8859-1\" is not one the door writes"},
        Malformed{"an access level of words", 17, "admin", 17, "access level \"admin\""},
        Malformed{"node 0", 18, "0", 18, "node 0 is not from 1 to 9999"},
        Malformed{"a display wish of maybe", 19, "maybe", 19, "local display is Y or N"}));

// pcbsetup --from: the caller's line printed, the alias and the display wish in the
// record, the sysop's --no-display over the wish, and a refusal naming the line.
TEST(BbsdevDrop, PcbsetupWritesTheDoorsFilesFromIt) {
  // mkdtemp writes the chosen name over the X's, so this must be an array that can be changed and
  // not a pointer to a literal.
  char dir_template[] = "/tmp/bbsdev-XXXXXX";
  ASSERT_NE(::mkdtemp(dir_template), nullptr);
  const std::filesystem::path dir(dir_template);
  const auto write = [&](const std::vector<std::string>& lines) {
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before pcbsetup reads it.
    std::ofstream(dir / "BBSDEV.DRP", std::ios::binary) << joined(lines);
  };
  const auto run = [&](const std::string& options) {
    // Error output is joined to standard output, because popen reads only the latter and the
    // refusal must be seen wherever it is written.
    const std::string command = std::string(PCBSETUP_PATH) + " --from '" + (dir / "BBSDEV.DRP").string() +
                                "' --dir '" + (dir / "out").string() + "' " + options + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    // A line longer than the buffer arrives in pieces and is joined again; reading goes on to the
    // end of the output before pclose waits for the program.
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
    const int status = ::pclose(pipe);
    // A program ended by a signal has no exit status and gives -1, which matches neither the 0 nor
    // the 1 expected below.
    return std::pair<std::string, int>{out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  };
  const auto record = [&] {
    // Opened afresh on each call, so every check sees the record the latest run wrote.
    std::ifstream in(dir / "out" / "PCBOARD.SYS", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::vector<std::string> lines = enigma_lines();
  lines[1] = "socket";
  lines[2] = "7";
  lines[18] = "Y";
  write(lines);
  EXPECT_EQ(run(""), (std::pair<std::string, int>{"fd:7\n", 0}));
  // The record opens with the display flag as two characters, "-1" for on and " 0" for off.
  EXPECT_EQ(record().substr(0, 2), "-1");
  EXPECT_EQ(record().substr(14, 10), "NIGHTSHADE");
  // The file still wishes for a display, so only the option can turn the flag to " 0" below.
  EXPECT_EQ(run("--no-display"), (std::pair<std::string, int>{"fd:7\n", 0}));
  EXPECT_EQ(record().substr(0, 2), " 0");
  lines[1] = "uart";
  write(lines);
  const auto [said, status] = run("");
  EXPECT_EQ(status, 1);
  // The line number shows that the parser's own message reaches the user through the program.
  EXPECT_NE(said.find("BBSDEV.DRP line 2: connection uart is not served"), std::string::npos) << said;
  std::filesystem::remove_all(dir);
}

TEST(BbsdevDrop, Rfc3339Times) {
  EXPECT_EQ(bridge::rfc3339_seconds("1970-01-01T00:00:00Z"), 0);
  // 2028 is a leap year, so the day exists: 21243 days after the epoch, times 86400.
  EXPECT_EQ(bridge::rfc3339_seconds("2028-02-29T00:00:00Z"), 1835395200);
  // A leap second counts as the second before it, a fraction not at all.
  EXPECT_EQ(bridge::rfc3339_seconds("2016-12-31T23:59:60Z"), 1483228799);
  // The fraction is cut and not rounded; rounding would give the first second of 2017.
  EXPECT_EQ(bridge::rfc3339_seconds("2016-12-31T23:59:59.999Z"), 1483228799);
  // In order: no time, hour 24, month 13, a trailing character, a point without digits, an offset
  // hour of one digit, and a sign before the year.
  for (const char* bad :
       {"2026-09-21", "2026-09-21T24:00:00Z", "2026-13-01T00:00:00Z", "2026-09-21T23:30:00Zx",
        "2026-09-21T23:30:00.Z", "2026-09-21T23:30:00+2:00", "+2026-09-21T23:30:00Z"})
    EXPECT_EQ(bridge::rfc3339_seconds(bad), std::nullopt) << bad;
  // The way back from seconds to text, always in UTC with a Z.
  EXPECT_EQ(bridge::utc_text(deadline), "2026-09-21T23:30:00Z");
}

}  // namespace
