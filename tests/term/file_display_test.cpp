// Text files shown page by page: 18 lines, then "More  Y/N  ? ".
#include <gtest/gtest.h>

#include "platform/os/failure.h"
#include "support/term_rig.h"

namespace {

const std::string yellow = "\x1b[1;33;40m";
const std::string red = "\x1b[1;31;40m";
const std::string white = "\x1b[1;37;40m";

std::string numbered_lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

struct FileDisplay : ::testing::Test {
  fakes::TermRig rig;
  void SetUp() override { rig.make_remote(); }
  std::string show(const std::string& contents, const std::string& typed = "") {
    rig.dir.write("DICEY.HLP", contents);
    rig.line.type(typed);
    rig.term.show_file("DICEY.HLP");
    return rig.take_sent();
  }
  static int questions(const std::string& sent) {
    int n = 0;
    for (auto at = sent.find("More  Y/N  ? "); at != std::string::npos;
         at = sent.find("More  Y/N  ? ", at + 1))
      ++n;
    return n;
  }
};

TEST_F(FileDisplay, SeventeenLinesAskNothing) {
  const std::string sent = show(numbered_lines(17));
  EXPECT_EQ(questions(sent), 0);
  EXPECT_EQ(
      sent, yellow + "\f\r\n\r" + [] {
        std::string lines;
        for (int i = 1; i <= 17; ++i) lines += "\x1b[1;37;40mline " + std::to_string(i) + "\r\n\r";
        return lines;
      }());
}

TEST_F(FileDisplay, TheQuestionFollowsTheEighteenthLine) {
  const std::string sent = show(numbered_lines(18), "y\r");
  EXPECT_EQ(questions(sent), 1);
  const std::string tail = white + "line 18\r\n\r" + yellow + "\r\n\r" + red + "More  Y/N  ? " +
                           "\x1b[1;36;40my\x1b[1;36;40m\r\r\n\r" + yellow + "\r\n\r" + yellow + "\r\n\r" +
                           yellow + "\r\n\r";
  EXPECT_EQ(sent.substr(sent.size() - tail.size()), tail);
}

TEST_F(FileDisplay, OnlyNStopsTheDisplay) {
  struct Case {
    std::string answer;
    bool stops;
  };
  for (const Case& c : {Case{"N", true}, Case{"n", true}, Case{"No", false}, Case{"Y", false},
                        Case{"", false}, Case{"x", false}}) {
    const std::string sent = show(numbered_lines(20), c.answer + "\r");
    EXPECT_EQ(sent.find("line 19") == std::string::npos, c.stops) << '"' << c.answer << '"';
  }
}

TEST_F(FileDisplay, LineEndsOfEveryKindAndCtrlZ) {
  const std::string sent = show(
      "one\r\ntwo\nthree\rfour\x1a"
      "after the end\r\n");
  EXPECT_NE(sent.find(white + "four\r\n\r"), std::string::npos);
  EXPECT_NE(sent.find(white + "three\r\n\r"), std::string::npos);
  EXPECT_EQ(sent.find("after"), std::string::npos);
}

TEST_F(FileDisplay, AnEmptyFileShowsTheClearedScreenOnly) {
  EXPECT_EQ(show(""), yellow + "\f\r\n\r");
}

TEST_F(FileDisplay, TheTextIsPassedOnUnchanged) {
  const std::string art = "\x1b[1;35m\xda\xc4\xbf\x07";
  EXPECT_NE(show(art + "\r\n").find(white + art + "\r\n\r"), std::string::npos);
}

TEST_F(FileDisplay, AMissingFileFailsBeforeTheScreenIsCleared) {
  try {
    rig.term.show_file("DICEY.INF");
    FAIL();
  } catch (const platform::RuntimeFailure& f) {
    EXPECT_EQ(f.code(), 53);
  }
  EXPECT_EQ(rig.take_sent(), "");
}

}  // namespace
