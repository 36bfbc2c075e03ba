// A UTF-8 caller: code page 437 out as UTF-8 (ASCII and ANSI untouched), input as it
// comes, one write per send; chosen by DICEY_CHARSET, outside the telnet escaping.
#include "platform/line/utf8_line.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/line/serial_line_factory.h"
#include "support/fakes.h"

namespace {

TEST(Utf8Line, CodePage437BecomesUtf8) {
  const struct {
    std::string cp437;
    std::string utf8;
  } cases[] = {
      {"In Your Wallet  > $3000\r\n", "In Your Wallet  > $3000\r\n"},
      {"\x1b[1;33;40m\f\a\b \x7f", "\x1b[1;33;40m\f\a\b \x7f"},  // controls and ANSI as they are
      {"\xda\xc4\xbf", "\u250c\u2500\u2510"},                    // a die's top edge
      {"\xb3 \xfe \xb3", "\u2502 \u25a0 \u2502"},                // and a row of pips
      {"\xc0\xc4\xd9", "\u2514\u2500\u2518"},
      {"\x80\xe1\xff", "\u00c7\u00df\u00a0"},  // two-byte glyphs at both ends of the half
      {"\xdb\xb0", "\u2588\u2591"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::cp437_to_utf8(c.cp437), c.utf8) << c.cp437;
}

TEST(Utf8Line, OneSendIsOneWriteAndInputPassesUnchanged) {
  fakes::TestClock clock;
  auto owned = std::make_unique<fakes::ScriptedLine>(clock);
  fakes::ScriptedLine& wire = *owned;
  platform::Utf8Line line(std::move(owned));
  line.send("\xb3 x \xb3", true);
  ASSERT_EQ(wire.writes.size(), 1u);
  EXPECT_EQ(wire.writes[0], "\u2502 x \u2502\r");
  wire.type("\xe9t");
  ASSERT_EQ(line.chars_waiting(), 2);
  EXPECT_EQ(line.read_char(), 0xe9);
  EXPECT_EQ(line.read_char(), 't');
}

std::string read_some(int fd) {
  char buf[256];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

TEST(Utf8Line, TheEnvironmentChoosesItAroundTheTelnetLine) {
  for (const char* charset : {"DICEY_CHARSET=utf-8", "DICEY_CHARSET=UTF-8", "DICEY_CHARSET=utf8", ""}) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const std::vector<std::string> env{"DICEY_COM1=telnet:" + std::to_string(pair[1]), charset};
    auto line = platform::open_serial_line("COM1:", "2400", env);
    read_some(pair[0]);  // the telnet offer
    line->send("\xff\xb3", false);
    // Without the setting the bytes stay code page 437, 0xFF doubled for telnet.
    EXPECT_EQ(read_some(pair[0]), *charset ? "\u00a0\u2502" : "\xff\xff\xb3") << charset;
    line->close();
    ::close(pair[0]);
  }
}

}  // namespace
