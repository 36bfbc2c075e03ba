// The console protocol's codec: frames as bytes, a screen and its changes carried over
// and rebuilt exactly, and every malformed frame refused without harm.
#include "platform/screen/console_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace console = platform::console;
using console::Frame;
using console::FrameType;

// A screen as the door leaves it: coloured text, the status rows, the cursor mid-row.
platform::ScreenModel busy_screen() {
  platform::ScreenModel model;
  model.set_colour(14, 0);
  model.write("In Your Wallet  > $");
  model.set_colour(12, 0);
  model.write("3000\r\n");
  model.locate(24, 1);
  model.set_colour(0, 15);
  model.write(std::string(79, ' '));
  model.locate(24, 2);
  model.write("JANE ROE");
  model.locate(5, 7);
  model.set_colour(11, 0);
  model.write("\xc9\xcd\xbb\x01");  // box corners and a smiling face
  return model;
}

std::vector<Frame> frames_of(const std::string& bytes, std::size_t piece) {
  console::FrameReader reader;
  std::vector<Frame> frames;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    reader.feed(std::string_view(bytes).substr(at, piece));
    while (auto frame = reader.next()) frames.push_back(*frame);
  }
  EXPECT_FALSE(reader.broken());
  return frames;
}

TEST(ConsoleProtocol, FramesOnTheWire) {
  EXPECT_EQ(console::encode_hello(console::Purpose::watch), std::string("H\x00\x07"
                                                                        "DICEY\x01\x01",
                                                                        10));
  EXPECT_EQ(console::encode_hello(console::Purpose::status), std::string("H\x00\x07"
                                                                         "DICEY\x01\x02",
                                                                         10));
  EXPECT_EQ(console::encode_key(std::string("\0\x44", 2)), std::string("K\x00\x02\x00\x44", 5));
  EXPECT_EQ(console::encode_key("\x1b"), std::string("K\x00\x01\x1b", 4));
  EXPECT_EQ(console::encode_bell(), std::string("B\x00\x00", 3));
  EXPECT_EQ(console::encode_welcome(), std::string("W\x00\x01\x01", 4));
  // A whole screen: the cursor and 2000 cells of a byte and an attribute.
  EXPECT_EQ(console::encode_screen({}).size(), 3u + 2 + 4000);
}

TEST(ConsoleProtocol, AWholeScreenArrivesExactlyInAnyPieces) {
  const platform::ScreenModel model = busy_screen();
  const console::ScreenState sent = console::snapshot(model);
  const std::string bytes = console::encode_welcome() + console::encode_screen(sent) + console::encode_bell();
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, bytes.size()}) {
    const std::vector<Frame> frames = frames_of(bytes, piece);
    ASSERT_EQ(frames.size(), 3u) << piece;
    EXPECT_EQ(console::decode_welcome(frames[0]), console::protocol_version);
    console::ScreenState got;
    ASSERT_TRUE(console::apply_screen(frames[1], got));
    EXPECT_EQ(got, sent);
    EXPECT_EQ(frames[2].type, FrameType::bell);
  }
}

TEST(ConsoleProtocol, TheWatchersModelDrawsWhatTheDoorsShows) {
  const platform::ScreenModel door = busy_screen();
  platform::ScreenModel watcher;
  console::draw_into(console::snapshot(door), watcher);
  for (int r = 1; r <= platform::ScreenModel::rows; ++r) {
    for (int c = 1; c <= platform::ScreenModel::cols; ++c)
      ASSERT_EQ(watcher.cell(r, c), door.cell(r, c)) << r << "," << c;
  }
  EXPECT_EQ(watcher.cursor_row(), 5);
  EXPECT_EQ(watcher.cursor_col(), 11);
}

TEST(ConsoleProtocol, ChangesCarryOnlyWhatChanged) {
  platform::ScreenModel model = busy_screen();
  const console::ScreenState before = console::snapshot(model);
  EXPECT_EQ(console::encode_changes(before, before), "");

  model.locate(24, 74);
  model.write("07:41");
  model.locate(22, 3);
  model.write("x");
  model.locate(23, 80);
  model.write("!");  // the last column
  const console::ScreenState after = console::snapshot(model);
  const std::string changes = console::encode_changes(before, after);
  ASSERT_EQ(changes[0], 'C');
  // Cursor, three runs of 1, 5 and 1 cells.
  EXPECT_EQ(changes.size(), 3u + 2 + 3 * 3 + 2 * (1 + 5 + 1));
  console::ScreenState got = before;
  ASSERT_TRUE(console::apply_screen(frames_of(changes, changes.size()).at(0), got));
  EXPECT_EQ(got, after);

  // The cursor alone moved: a frame without runs.
  console::ScreenState moved = after;
  moved.cursor_row = 1;
  EXPECT_EQ(console::encode_changes(after, moved).size(), 5u);

  // A screen cleared under text changes nearly every cell: it goes whole.
  platform::ScreenModel full;
  for (int r = 1; r <= 25; ++r) {
    full.locate(r, 1);
    full.write(std::string(80, 'x'));
  }
  EXPECT_EQ(console::encode_changes(console::ScreenState{}, console::snapshot(full))[0], 'S');
}

TEST(ConsoleProtocol, StatusRoundTrips) {
  for (const console::Status& status : {console::Status{true, false, 2459, "JANE ROE"},
                                        console::Status{true, true, -75, "A"}, console::Status{}}) {
    const std::vector<Frame> frames = frames_of(console::encode_status(status), 3);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(console::decode_status(frames[0]), status);
  }
}

TEST(ConsoleProtocol, ALengthBeyondTheLimitBreaksTheStreamForGood) {
  console::FrameReader reader;
  reader.feed(std::string("S\x20\x01", 3));  // 8193 bytes announced
  EXPECT_FALSE(reader.next());
  EXPECT_TRUE(reader.broken());
  reader.feed(console::encode_bell());
  EXPECT_FALSE(reader.next());
}

struct Malformed {
  const char* name;
  FrameType type;
  std::string payload;
};

void PrintTo(const Malformed& c, std::ostream* os) {
  *os << c.name;
}

class MalformedFrame : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedFrame, IsRefusedAndChangesNothing) {
  const Frame frame{GetParam().type, GetParam().payload};
  console::ScreenState screen = console::snapshot(busy_screen());
  const console::ScreenState kept = screen;
  EXPECT_FALSE(console::apply_screen(frame, screen));
  EXPECT_EQ(screen, kept);
  EXPECT_FALSE(console::decode_hello(frame));
  EXPECT_FALSE(console::decode_key(frame));
}

std::string cells(int n) {
  return std::string(2 * static_cast<std::size_t>(n), 'a');
}

INSTANTIATE_TEST_SUITE_P(
    ConsoleProtocol, MalformedFrame,
    ::testing::Values(Malformed{"EmptyChanges", FrameType::changes, ""},
                      Malformed{"CursorRowZero", FrameType::changes, std::string("\x00\x01", 2)},
                      Malformed{"CursorPastTheLastColumn", FrameType::changes, "\x01\x51"},
                      Malformed{"RunPastTheLastColumn", FrameType::changes,
                                "\x01\x01\x01\x50\x02" + cells(2)},
                      Malformed{"RunOnRow26", FrameType::changes, "\x01\x01\x1a\x01\x01" + cells(1)},
                      Malformed{"RunOfNoCells", FrameType::changes, std::string("\x01\x01\x01\x01\x00", 5)},
                      Malformed{"RunShortOfItsCells", FrameType::changes, "\x01\x01\x01\x01\x03" + cells(2)},
                      Malformed{"RunHeaderCut", FrameType::changes, "\x01\x01\x01\x01"},
                      Malformed{"ScreenOneCellShort", FrameType::screen, "\x01\x01" + cells(1999)},
                      Malformed{"ScreenOneByteLong", FrameType::screen, "\x01\x01" + cells(2000) + "a"},
                      Malformed{"HelloOfAnotherProgram", FrameType::hello, "DICEX\x01\x01"},
                      Malformed{"HelloOfNoPurpose", FrameType::hello, std::string("DICEY\x01\x00", 7)},
                      Malformed{"HelloCut", FrameType::hello, "DICEY\x01"},
                      Malformed{"KeyOfThreeBytes", FrameType::key, std::string("\0ab", 3)},
                      Malformed{"TwoKeysInOne", FrameType::key, "ab"},
                      Malformed{"KeyOfNothing", FrameType::key, ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ConsoleProtocol, KeysAsTheKeyboardGivesThem) {
  for (const std::string& key :
       {std::string("a"), std::string("\x1b"), std::string("\r"), std::string("\0\x42", 2)}) {
    EXPECT_EQ(console::decode_key(frames_of(console::encode_key(key), 2).at(0)), key);
  }
}

TEST(ConsoleProtocol, ACellTheModelCannotHoldShowsAsABlank) {
  console::ScreenState screen;
  screen.cells[0][0] = platform::Cell{'\f', 0x1e};
  screen.cells[0][1] = platform::Cell{'\x02', 0x1e};
  platform::ScreenModel model;
  console::draw_into(screen, model);
  EXPECT_EQ(model.cell(1, 1), (platform::Cell{' ', 0x1e}));
  EXPECT_EQ(model.cell(1, 2), (platform::Cell{'\x02', 0x1e}));
  EXPECT_EQ(model.row_text(2), std::string(80, ' '));  // the FF cleared nothing
}

}  // namespace
