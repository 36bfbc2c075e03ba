// What the caller and the sysop see from show_line, show_text and clear_screen.
#include <gtest/gtest.h>

#include <utility>

#include "platform/os/failure.h"
#include "support/line_proxy.h"
#include "support/term_rig.h"

namespace {

const std::string yellow = "\x1b[1;33;40m";
const std::string red = "\x1b[1;31;40m";
const std::string cyan = "\x1b[1;36;40m";
const std::string white = "\x1b[1;37;40m";

TEST(Output, LineGoesOutInOneWriteWithColourAndCrLfCr) {
  fakes::TermRig rig;
  rig.make_remote();
  rig.term.color_red();
  rig.term.set_output_line("Try Again. . .");
  rig.term.show_line();
  ASSERT_EQ(rig.line.writes.size(), 1u);
  EXPECT_EQ(rig.line.writes[0], red + "Try Again. . .\r\n\r");
  EXPECT_TRUE(rig.term.output_line().empty());
  // Every output falls back to yellow.
  rig.term.show_line();
  EXPECT_EQ(rig.line.writes[1], yellow + "\r\n\r");
}

TEST(Output, ThreePiecesInTheirOwnColoursMakeOneLine) {
  fakes::TermRig rig;
  rig.make_remote();
  rig.term.color_cyan();
  rig.term.set_output_line("In Your Wallet  > $");
  rig.term.show_text();
  rig.term.set_output_line("a");
  rig.term.show_text();
  rig.term.color_red();
  rig.term.set_output_line("3000");
  rig.term.show_line();
  EXPECT_EQ(rig.take_sent(), cyan + "In Your Wallet  > $" + yellow + "a" + red + "3000\r\n\r");
  EXPECT_EQ(rig.screen.row_text(1).substr(0, 24), "In Your Wallet  > $a3000");
  EXPECT_EQ(rig.screen.cell(1, 1).attr, 11);
  EXPECT_EQ(rig.screen.cell(1, 21).attr, 12);
}

TEST(Output, CallerWithoutAnsiGetsNoEscapeButTheBellAndFormFeed) {
  fakes::TermRig rig;
  rig.make_remote(false);
  rig.term.color_red();
  rig.term.add_bell();
  rig.term.set_output_line("beep");
  rig.term.show_line();
  rig.term.clear_screen();
  EXPECT_EQ(rig.take_sent(), "\abeep\r\n\r\f\r\n\r");
}

TEST(Output, LocalModeShowsEverythingAndSendsNothing) {
  fakes::TermRig rig;
  rig.term.set_local_mode(true);
  rig.term.set_display(false);
  rig.term.attach_line(&rig.line);
  rig.term.set_output_line("hello");
  rig.term.show_line();
  EXPECT_TRUE(rig.line.sent.empty());
  EXPECT_EQ(rig.screen.row_text(1).substr(0, 5), "hello");
}

TEST(Output, DisplayOffKeepsTheLocalScreenBlankForARemoteCaller) {
  fakes::TermRig rig;
  rig.make_remote();
  rig.term.set_display(false);
  rig.term.set_output_line("hello");
  rig.term.show_line();
  EXPECT_EQ(rig.screen_text(1, 1), "\n");
  EXPECT_EQ(rig.take_sent(), yellow + "hello\r\n\r");
}

TEST(Output, BeforeThePortIsOpenLinesGoToTheLocalScreenOnly) {
  fakes::TermRig rig;
  rig.term.set_local_mode(false);
  rig.term.set_display(false);
  rig.term.set_output_line("Invalid Communications port [NONE] specified");
  rig.term.show_line();
  EXPECT_EQ(rig.screen_text(1, 1), "Invalid Communications port [NONE] specified\n");
  EXPECT_TRUE(rig.line.sent.empty());
}

TEST(Output, ClearScreenClearsBothSidesAndDrawsTheBar) {
  fakes::TermRig rig;
  rig.make_remote();
  rig.term.set_output_line("old text");
  rig.term.show_line();
  rig.take_sent();
  rig.term.clear_screen();
  EXPECT_EQ(rig.take_sent(), yellow + "\f\r\n\r");
  EXPECT_EQ(rig.screen_text(1, 23), std::string(23, '\n'));
  EXPECT_EQ(rig.screen.cursor_row(), 1);
  EXPECT_EQ(rig.screen.cursor_col(), 1);
  EXPECT_EQ(rig.screen.scroll_top(), 1);
  EXPECT_EQ(rig.screen.scroll_bottom(), 23);
  EXPECT_EQ(rig.screen.cell(25, 2).ch, '[');
}

TEST(Output, ClearScreenWithTheDisplayOffDrawsNoBar) {
  fakes::TermRig rig;
  rig.make_remote();
  rig.term.set_display(false);
  rig.term.clear_screen();
  EXPECT_EQ(rig.take_sent(), yellow + "\f\r\n\r");
  EXPECT_EQ(rig.screen.cell(25, 2).ch, ' ');
  EXPECT_EQ(rig.screen.scroll_bottom(), 25);
}

TEST(Output, ALineSendFailureIsRetriedNineTimesAVisit) {
  fakes::TermRig rig;
  rig.make_remote();
  rig.line.fail_sends(9);
  rig.term.set_output_line("still here");
  rig.term.show_line();
  EXPECT_EQ(rig.line.writes.back(), yellow + "still here\r\n\r");
  EXPECT_EQ(rig.line.failed_sends, 9);

  rig.line.fail_sends(1);
  rig.term.set_output_line("tenth");
  try {
    rig.term.show_line();
    FAIL() << "the tenth line failure must be reported";
  } catch (const platform::RuntimeFailure& f) {
    EXPECT_EQ(f.code(), 57);
    EXPECT_TRUE(f.comm_retries_exhausted);
  }
}

// A line whose next send stalls after taking its first half, as a caller who stops
// reading in the middle of a long line.
class HalfStalledLine : public fakes::LineProxy {
 public:
  using LineProxy::LineProxy;
  void send(std::string_view bytes, bool line_end) override {
    if (!stall_next) return LineProxy::send(bytes, line_end);
    stall_next = false;
    std::string all(bytes);
    if (line_end) all += '\r';
    LineProxy::send(all.substr(0, all.size() / 2), false);
    unsent_ = all.substr(all.size() / 2);
    throw platform::RuntimeFailure(platform::failure_device_io, "stalled");
  }
  void finish_send() override { LineProxy::send(std::exchange(unsent_, {}), false); }
  bool stall_next = true;

 private:
  std::string unsent_;
};

TEST(Output, ARetriedSendGoesOnWithWhatTheLineHasNotTaken) {
  fakes::TermRig rig;
  rig.make_remote();
  HalfStalledLine line(rig.line);
  rig.term.attach_line(&line);
  rig.term.set_output_line("0123456789");
  rig.term.show_line();
  EXPECT_EQ(rig.take_sent(), yellow + "0123456789\r\n\r");
  // The stall was one of the visit's ten: nine more failures use the rest up.
  rig.line.fail_sends(9);
  rig.term.set_output_line("more");
  try {
    rig.term.show_line();
    FAIL() << "the tenth line failure must be reported";
  } catch (const platform::RuntimeFailure& f) {
    EXPECT_TRUE(f.comm_retries_exhausted);
  }
}

}  // namespace
