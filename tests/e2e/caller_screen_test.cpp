// The caller's screen size, end to end on the real door with libvterm as the caller's
// terminal: a text file pages by the screen's height, a narrow screen counts the rows
// a wrapped line takes, and the door's own frames (the dice, the sign-off box) stay
// whole. The size comes from a BBSDEV.DRP, a pseudo-terminal or a telnet report.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/door_process.h"
#include "e2e/launched_door.h"
#include "e2e/vterm_screen.h"
#include "platform/os/unique_fd.h"

namespace {

using platform::UniqueFd;

const std::string prompt = "Select Bet  or  (?)  > ";
const std::string more = "More  Y/N  ? ";
const std::string leaving = "Leaving The DICEY table...";

// "line NN" in a frame of code page 437 double bars, 80 columns wide: the width the
// door's files are drawn for.
std::string help_line(int n) {
  std::string text = "\xba line " + std::string(n < 10 ? "0" : "") + std::to_string(n);
  text.resize(79, ' ');
  return text + "\xba";
}

std::string help_file() {
  std::string text;
  for (int n = 1; n <= 40; ++n) text += help_line(n) + "\r\n";
  return text;
}

std::string line_name(int n) {
  return "line " + std::string(n < 10 ? "0" : "") + std::to_string(n);
}

std::string bbsdev(int columns, int rows) {
  char deadline[32];
  const std::time_t at = std::time(nullptr) + 3600;
  std::tm utc{};
  ::gmtime_r(&at, &utc);
  std::strftime(deadline, sizeof deadline, "%Y-%m-%dT%H:%M:%SZ", &utc);
  const std::vector<std::string> lines = {"1.0",
                                          "socket",
                                          "5",
                                          "Nightshade",
                                          "550e8400-e29b-41d4-a716-446655440000",
                                          std::to_string(columns),
                                          std::to_string(rows),
                                          "Y",
                                          "N",
                                          "",
                                          deadline,
                                          "UTF-8",
                                          "en-US",
                                          "ENiGMA 1/2 0.0.14-beta",
                                          "Tallowood",
                                          "Night Owl",
                                          "30",
                                          "3",
                                          "N"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// At the question the page's first line is still on the screen, its last is the one
// the height allows, and the line after it has not come.
void expect_first_page(const e2e::VtermScreen& screen, int last_line) {
  EXPECT_GE(screen.row_of(line_name(1)), 0) << screen.text();
  EXPECT_GE(screen.row_of(line_name(last_line)), 0) << screen.text();
  EXPECT_EQ(screen.row_of(line_name(last_line + 1)), -1) << screen.text();
  EXPECT_GE(screen.row_of("More  Y/N  ?"), 0) << screen.text();
}

struct Size {
  int columns;
  int rows;
  int last_line;  // of the first page
};

void PrintTo(const Size& s, std::ostream* os) {
  *os << s.columns << "x" << s.rows;
}

class CallerScreenFromTheHost : public testing::TestWithParam<Size> {};

TEST_P(CallerScreenFromTheHost, PagesByTheHeightAndKeepsTheFramesWhole) {
  const Size& size = GetParam();
  e2e::DoorHome home;
  home.dir().write("BBSDEV.DRP", bbsdev(size.columns, size.rows));
  home.dir().write("DICEY.HLP", help_file());
  home.dir().write("OPENSCR.", "Welcome\r\n");
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const UniqueFd caller(pair[0]);
  UniqueFd door_end(pair[1]);
  e2e::LaunchedDoor door;
  door.start({"--home", home.path(), home.dir().file("BBSDEV.DRP")}, {door_end.get()});
  door_end.reset();

  e2e::VtermScreen screen(size.columns, size.rows);
  screen.feed(e2e::read_until(caller.get(), prompt));
  e2e::send(caller.get(), "?\r");
  screen.feed(e2e::read_until(caller.get(), more));
  expect_first_page(screen, size.last_line);
  // The file's own frame arrives whole, in the caller's character set.
  EXPECT_EQ(screen.row(screen.row_of(line_name(1))).substr(0, 3), "\u2551");

  e2e::send(caller.get(), "n\r");
  screen.feed(e2e::read_until(caller.get(), prompt));
  e2e::send(caller.get(), "t\r");
  screen.feed(e2e::read_until(caller.get(), prompt));
  const int die_top = screen.row_of("\u250c\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2510");
  ASSERT_GE(die_top, 0) << screen.text();
  EXPECT_NE(screen.row(die_top + 4).find("\u2514\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2518"),
            std::string::npos)
      << screen.text();

  e2e::send(caller.get(), "q\r");
  screen.feed(e2e::read_until(caller.get(), leaving));
  // The box keeps its margin where it fits, as it always had; never its frame.
  const std::string margin(size.columns >= 45 ? 5 : 0, ' ');
  const int title = screen.row_of("| Home of DICEY DOOR  -  Tallowood BBS |");
  ASSERT_GE(title, 1) << screen.text();
  EXPECT_EQ(screen.row(title), margin + "| Home of DICEY DOOR  -  Tallowood BBS |");
  EXPECT_EQ(screen.row(title - 1), margin + "+--------------------------------------+");
  EXPECT_EQ(screen.row(title + 3), margin + "+--------------------------------------+");
  EXPECT_EQ(door.wait_exit(), 0) << door.errors();
}

// 18 lines at 80 by 25, as always; a taller screen keeps the same 7 rows back; at 40
// columns every 80-column line takes two rows, so 6 lines fill 13.
INSTANTIATE_TEST_SUITE_P(Sizes, CallerScreenFromTheHost,
                         testing::Values(Size{80, 25, 18}, Size{132, 37, 30}, Size{40, 20, 6}),
                         [](const testing::TestParamInfo<Size>& param_info) {
                           return "Cols" + std::to_string(param_info.param.columns) + "Rows" +
                                  std::to_string(param_info.param.rows);
                         });

const std::vector<std::string> remote_caller{"--speed", "2400", "--name", "JANE ROE", "--first", "JANE"};

// IAC SB NAWS 132 37 IAC SE
const std::string naws_132x37("\xff\xfa\x1f\x00\x84\x00\x25\xff\xf0", 9);
const std::string do_naws("\xff\xfd\x1f", 3);

enum class From { pseudo_terminal, telnet_report_unasked, telnet_report_asked };

void PrintTo(From from, std::ostream* os) {
  *os << (from == From::pseudo_terminal         ? "a pseudo-terminal of 132x37"
          : from == From::telnet_report_unasked ? "a telnet report sent unasked"
                                                : "a telnet report the door asked for");
}

class CallerScreenFromTheLine : public testing::TestWithParam<From> {};

// The client's report comes as the connection opens, as clients send it with their WILL:
// the opening screen already pages by it.
TEST_P(CallerScreenFromTheLine, PagesByTheHeightItTells) {
  const From from = GetParam();
  e2e::DoorProcess door{remote_caller};
  std::string screen_text;
  for (int n = 1; n <= 40; ++n) screen_text += line_name(n) + "\r\n";
  door.dir().write("OPENSCR.", screen_text);
  int caller = -1;
  int kept = -1;
  if (from == From::pseudo_terminal) {
    char name[256];
    winsize size{37, 132, 0, 0};
    ASSERT_EQ(::openpty(&caller, &kept, name, nullptr, &size), 0);
    door.start(-1, "", {std::string("DICEY_COM1=") + name});
  } else {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    caller = pair[0];
    const bool asked = from == From::telnet_report_asked;
    e2e::send(caller, asked ? "\xff\xfb\x1f" + naws_132x37 : naws_132x37);
    door.start(pair[1], "telnet:3",
               asked ? std::vector<std::string>{"DICEY_NAWS=ask"} : std::vector<std::string>{});
    ::close(pair[1]);
  }
  const UniqueFd caller_fd(caller);
  const UniqueFd kept_fd(kept);
  e2e::VtermScreen screen(132, 37);
  const std::string opening = e2e::read_until(caller, more);
  screen.feed(opening);
  expect_first_page(screen, 30);
  // Asking is the sysop's choice; unasked, the caller is sent what it always was.
  EXPECT_EQ(opening.find(do_naws) != std::string::npos, from == From::telnet_report_asked);
  e2e::send(caller, "n\rq\r");
  e2e::read_until(caller, leaving);
  EXPECT_TRUE(door.wait_exit());
}

INSTANTIATE_TEST_SUITE_P(Lines, CallerScreenFromTheLine,
                         testing::Values(From::pseudo_terminal, From::telnet_report_unasked,
                                         From::telnet_report_asked),
                         [](const testing::TestParamInfo<From>& param_info) {
                           return param_info.param == From::pseudo_terminal ? std::string("PseudoTerminal")
                                  : param_info.param == From::telnet_report_unasked
                                      ? std::string("TelnetReportUnasked")
                                      : std::string("TelnetReportAsked");
                         });

}  // namespace
