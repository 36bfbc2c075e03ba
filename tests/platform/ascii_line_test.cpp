// A plain-ASCII caller: code page 437 out as ASCII (controls and ANSI untouched, no byte
// above 127 left), one write per send; chosen by DICEY_CHARSET.
#include "platform/line/ascii_line.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/line/serial_line_factory.h"
#include "support/fakes.h"

namespace {

TEST(AsciiLine, CodePage437BecomesAscii) {
  const struct {
    std::string cp437;
    std::string ascii;
  } cases[] = {
      {"In Your Wallet  > $3000\r\n", "In Your Wallet  > $3000\r\n"},
      {"\x1b[1;33;40m\f\a\b \x7f", "\x1b[1;33;40m\f\a\b \x7f"},  // controls and ANSI as they are
      {" \xda\xc4\xc4\xbf", " +--+"},                            // a die's top edge
      {" \xb3 * \xb3", " | * |"},                                // a row of pips
      {" \xc0\xc4\xc4\xd9", " +--+"},
      {"\xc9\xcd\xbb\xba\xc8\xcd\xbc", "+=+|+=+"},  // a double frame
      {"\xb0\xb1\xb2\xdb\xdf", "#####"},
      {"Zo\x89 \x82t\x82 \x9a", "Zoe ete U"},  // the PC's accented letters
      {"\xe1\xf8\xfe\xff", "????"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::cp437_to_ascii(c.cp437), c.ascii) << c.cp437;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const char shown = platform::cp437_to_ascii(static_cast<unsigned char>(byte));
    EXPECT_TRUE(shown >= 0x20 && shown < 0x7F) << byte;
  }
}

TEST(AsciiLine, OneSendIsOneWriteAndInputPassesUnchanged) {
  fakes::TestClock clock;
  auto owned = std::make_unique<fakes::ScriptedLine>(clock);
  fakes::ScriptedLine& wire = *owned;
  platform::AsciiLine line(std::move(owned));
  line.send("\xb3 x \xb3", true);
  ASSERT_EQ(wire.writes.size(), 1u);
  EXPECT_EQ(wire.writes[0], "| x |\r");
  wire.type("\xe9t");
  ASSERT_EQ(line.chars_waiting(), 2);
  EXPECT_EQ(line.read_char(), 0xe9);
  EXPECT_EQ(line.read_char(), 't');
}

TEST(AsciiLine, TheEnvironmentChoosesIt) {
  for (const char* charset : {"DICEY_CHARSET=us-ascii", "DICEY_CHARSET=US-ASCII", "DICEY_CHARSET=ascii"}) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const std::vector<std::string> env{"DICEY_COM1=fd:" + std::to_string(pair[1]), charset};
    auto line = platform::open_serial_line("COM1:", "2400", env);
    line->send("\xda\xc4\xbf", false);
    char buf[16];
    const ssize_t n = ::read(pair[0], buf, sizeof buf);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(std::max<ssize_t>(n, 0))), "+-+") << charset;
    line->close();
    ::close(pair[0]);
  }
}

}  // namespace
