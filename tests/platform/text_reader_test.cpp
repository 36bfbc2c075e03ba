// Text files read item by item and line by line: the line ends and the Ctrl-Z, the
// same from a file as from memory, the cut of an overlong line, and memory that stays
// small however large the file is while its first page is read.
#include "platform/files/text_reader.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/files.h"
#include "support/failure_code.h"
#include "support/temp_dir.h"

namespace {

using fakes::failure_code;
using platform::FileSystem;
using platform::TextReader;

// What a sequence of reads gives: "L" reads a line, "I" an item; each result is
// written as [text], and a read past the end as #62.
std::string script(TextReader& reader, const std::string& reads) {
  std::string out;
  for (char r : reads) {
    try {
      out += "[" + (r == 'L' ? reader.read_line() : reader.read_item()) + "]";
    } catch (const platform::RuntimeFailure& failure) {
      out += "#" + std::to_string(failure.code());
    }
  }
  return out + (reader.at_end() ? " end" : " more");
}

struct Case {
  const char* name;
  std::string text;
  const char* reads;
  const char* expected;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class TextReaderRules : public ::testing::TestWithParam<Case> {};

TEST_P(TextReaderRules, FromMemoryAndFromAFileAlike) {
  const Case& c = GetParam();
  TextReader in_memory(c.text);
  EXPECT_EQ(script(in_memory, c.reads), c.expected);

  fakes::TempDir dir;
  dir.write("TEXT.TXT", c.text);
  TextReader from_file = FileSystem(dir.path()).open_text("TEXT.TXT");
  EXPECT_EQ(script(from_file, c.reads), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, TextReaderRules,
    ::testing::Values(Case{"CrLf", "one\r\ntwo\r\n", "LLL", "[one][two]#62 end"},
                      Case{"LoneLf", "one\ntwo", "LL", "[one][two] end"},
                      Case{"LoneCr", "one\rtwo\r", "LL", "[one][two] end"},
                      Case{"LfCrIsTwoEnds", "one\n\rtwo", "LLL", "[one][][two] end"},
                      Case{"EmptyLines", "\r\n\r\n", "LL", "[][] end"},
                      Case{"CtrlZEndsTheText", "one\r\n\x1atwo\r\n", "LL", "[one]#62 end"},
                      Case{"CtrlZInsideALine",
                           "on\x1a"
                           "e",
                           "LL", "[on]#62 end"},
                      Case{"CtrlZAfterCr", "one\r\x1a\n", "L", "[one] end"},
                      Case{"ControlCodesKept", "\x1b[1;33mhi\x07\r\n", "L", "[\x1b[1;33mhi\x07] end"},
                      Case{"EmptyText", "", "LI", "#62#62 end"},
                      Case{"ItemsOnOneLine", "COM1, C:\\PCB\\PCBOARD.SYS ,X\r\nC:\\DOORS\\P.DAT\r\n", "IIIL",
                           "[COM1][C:\\PCB\\PCBOARD.SYS ][X][C:\\DOORS\\P.DAT] end"},
                      Case{"ItemsOnLines", "  COM2:\r\nSYS\nX\rREST, OF LINE\r\n", "IIIL",
                           "[COM2:][SYS][X][REST, OF LINE] end"},
                      Case{"CommaEndingALine", "A,\r\nB", "III", "[A][][B] end"},
                      Case{"BlanksOnlyItem", "   ", "II", "[]#62 end"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Line ends and a last Ctrl-Z wherever the file's reads happen to split them: a long
// screen of lines of every length reads line for line, from a file as from memory.
TEST(TextReader, ALongScreenReadsLineForLineWhereverItsReadsSplitIt) {
  const char* const ends[] = {"\r\n", "\n", "\r", "\n\r"};
  std::string text;
  std::vector<std::string> lines;
  for (std::size_t n = 0; text.size() < 600 * 1024; ++n) {
    lines.push_back("\x1b[1;3" + std::to_string(n % 8) + "m" +
                    std::string(n % 997, static_cast<char>('!' + n % 90)));
    text += lines.back() + ends[n % 4];
    if (n % 4 == 3) lines.emplace_back();  // LF CR is two line ends
  }
  text += "last\x1atail\r\n";
  lines.emplace_back("last");
  fakes::TempDir dir;
  dir.write("OPENSCR", text);
  for (bool from_file : {false, true}) {
    SCOPED_TRACE(from_file ? "file" : "memory");
    TextReader reader = from_file ? FileSystem(dir.path()).open_text("OPENSCR.") : TextReader(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ASSERT_FALSE(reader.at_end()) << i;
      ASSERT_EQ(reader.read_line(), lines[i]) << i;
    }
    EXPECT_TRUE(reader.at_end());
  }
}

// A line handed out in place must survive its own line end: a CR, a CR LF or a
// comma on either side of where the first 64 KiB read ends.
TEST(TextReader, ALineEndAtTheEndOfARead) {
  constexpr std::size_t first_read = 64 * 1024;
  fakes::TempDir dir;
  for (const char* end : {"\r\n", "\r", "\n", "\n\r"}) {
    for (std::size_t before = 0; before <= 4; ++before) {
      SCOPED_TRACE(testing::PrintToString(end) + " " + std::to_string(before) + " before the read's end");
      const std::string first(first_read - before, static_cast<char>('a' + before));
      const std::string text = first + end + "second" + end + "X,Y\r\n";
      dir.write("EDGE.TXT", text);
      TextReader reader = FileSystem(dir.path()).open_text("EDGE.TXT");
      const bool two_ends = std::string_view(end) == "\n\r";  // LF CR ends a line and an empty one
      std::vector<std::string> lines = {first, "second"};
      if (two_ends) lines = {first, "", "second", ""};
      for (const std::string& line : lines) ASSERT_EQ(reader.read_line_view(), line);
      EXPECT_EQ(reader.read_item(), "X");
      EXPECT_EQ(reader.read_item(), "Y");
      EXPECT_TRUE(reader.at_end());
    }
  }
}

TEST(TextReader, AnOverlongLineIsCutAndItsRestReadAsTheNextLines) {
  const std::size_t max = TextReader::max_line;
  const std::string text = std::string(max, 'a') + "\r\n" + std::string(2 * max + 5, 'b') + "\r\nc\r\n";
  for (bool from_file : {false, true}) {
    fakes::TempDir dir;
    dir.write("LONG.TXT", text);
    TextReader reader = from_file ? FileSystem(dir.path()).open_text("LONG.TXT") : TextReader(text);
    EXPECT_EQ(reader.read_line(), std::string(max, 'a'));  // exactly the bound: one line
    EXPECT_EQ(reader.read_line(), std::string(max, 'b'));
    EXPECT_EQ(reader.read_line(), std::string(max, 'b'));
    EXPECT_EQ(reader.read_line(), "bbbbb");
    EXPECT_EQ(reader.read_line(), "c");
    EXPECT_TRUE(reader.at_end());
  }
}

TEST(TextReader, AnOverlongItemIsCutTooAndItsRestIsTheNextItem) {
  const std::size_t max = TextReader::max_line;
  TextReader reader("  " + std::string(max + 3, 'x') + ",Y\r\n");
  EXPECT_EQ(reader.read_item(), std::string(max, 'x'));
  EXPECT_EQ(reader.read_item(), "xxx");
  EXPECT_EQ(reader.read_item(), "Y");
  EXPECT_TRUE(reader.at_end());
}

// The memory in use on the heap, large blocks included.
std::size_t heap_in_use() {
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
}

constexpr std::size_t big_file = 32 * 1024 * 1024;
constexpr std::size_t small_memory = 1024 * 1024;

TEST(TextReader, ThePageOfAHugeFileTakesLittleMemory) {
  fakes::TempDir dir;
  {
    const std::string line = "A line of a long help file, shown page by page.\r\n";
    std::string block;
    while (block.size() < 1024 * 1024) block += line;
    std::string bytes;
    for (std::size_t put = 0; put < big_file; put += block.size()) bytes += block;
    dir.write("DICEY.HLP", bytes);
  }
  const FileSystem files(dir.path());
  const std::size_t before = heap_in_use();
  TextReader reader = files.open_text("DICEY.HLP");
  std::vector<std::string> page;
  for (int i = 0; i < 18; ++i) page.push_back(reader.read_line());
  EXPECT_EQ(page.back(), "A line of a long help file, shown page by page.");
  EXPECT_LT(heap_in_use() - before, small_memory);
}

TEST(TextReader, AFileThatIsOneHugeLineTakesLittleMemory) {
  fakes::TempDir dir;
  {
    // A sparse file: all NULs, no line end anywhere.
    const int fd = ::open(dir.file("OPENSCR").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(big_file)), 0);
    ::close(fd);
  }
  const FileSystem files(dir.path());
  const std::size_t before = heap_in_use();
  TextReader reader = files.open_text("OPENSCR.");
  const std::string first = reader.read_line();
  EXPECT_EQ(first, std::string(TextReader::max_line, '\0'));
  EXPECT_LT(heap_in_use() - before, small_memory);
}

TEST(TextReader, AFileThatCannotBeReadFailsWhenOpened) {
  fakes::TempDir dir;
  const FileSystem files(dir.path());
  EXPECT_EQ(failure_code([&] { files.open_text("MISSING.TXT"); }), platform::failure_file_not_found);
  // A directory opens, but its first read fails; that is reported before any display.
  EXPECT_EQ(failure_code([&] { files.open_text("."); }), platform::failure_bad_file_name);
}

}  // namespace
