// The console protocol: what a door and a watcher of its local screen (dicey-console)
// say to each other over the door's Unix stream socket. Pure encoding and decoding, no
// I/O, so either side and a fuzzer can use it. Every number is unsigned big-endian
// unless said otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/screen/screen_model.h"

namespace platform::console {

// What the launcher names each node's socket, in the node's folder.
inline constexpr const char* socket_file_name = "console.sock";

// A frame is one byte of type, two bytes of payload length, then the payload. A
// reader that meets an unknown type skips the frame; a length above max_payload means
// the stream is not this protocol, and the connection is dropped.
//
// The watcher speaks first, with a hello:
//   'H' hello    "DICEY" (5 bytes), version (1), purpose (1): 1 watch, 2 status.
// The door answers a hello to watch with welcome and a whole screen, or with refused:
//   'W' welcome  version (1).
//   'R' refused  reason (1): 1 another watcher is attached, 2 another version, 3 a
//                user other than the door's or root; then a text for the sysop.
// and then, while the watcher stays, every change of the screen:
//   'S' screen   cursor row (1), cursor column (1), then 25 rows of 80 cells, each the
//                code page 437 byte and the PC attribute (background << 4 | foreground).
//   'C' changes  cursor row (1), cursor column (1), then runs of changed cells: row (1),
//                first column (1), count (1), count cells as in a screen.
//   'B' bell     empty: the local screen sounded its bell.
// A hello for the status answers with one status frame, then the door hangs up; it
// never counts as the watcher:
//   'T' status   flags (1): 1 the caller is known, 2 a watcher is attached; seconds of
//                the caller's time left (4, signed, two's complement); the caller's name.
// The watcher sends, besides its hello, the sysop's keys, one a frame:
//   'K' key      one character, or NUL and the PC scan code, as the local keyboard
//                gives them (F8, F9, F10 are NUL and 66, 67, 68; Esc is 27).
//
// Rows and columns count from 1, as on the screen. A new version is a new number in
// the hello; a door refuses a watcher whose version it does not speak.
inline constexpr std::uint8_t protocol_version = 1;
inline constexpr std::string_view hello_magic = "DICEY";
inline constexpr std::size_t header_size = 3;
// A whole screen is 4002 bytes; the rest is room for later additions.
inline constexpr std::size_t max_payload = 8192;

enum class FrameType : std::uint8_t {
  hello = 'H',
  key = 'K',
  welcome = 'W',
  refused = 'R',
  screen = 'S',
  changes = 'C',
  bell = 'B',
  status = 'T',
};

enum class Purpose : std::uint8_t { watch = 1, status = 2 };
enum class Refusal : std::uint8_t { busy = 1, version = 2, user = 3 };

struct Frame {
  FrameType type{};
  std::string payload;
};

// The screen as a watcher holds it: every cell and the cursor.
struct ScreenState {
  std::array<std::array<Cell, ScreenModel::cols>, ScreenModel::rows> cells{};
  int cursor_row = 1;
  int cursor_col = 1;
  bool operator==(const ScreenState&) const = default;
};

struct Hello {
  int version = 0;
  Purpose purpose = Purpose::watch;
};

struct Refused {
  Refusal reason = Refusal::busy;
  std::string text;
};

struct Status {
  bool caller_known = false;
  bool watched = false;
  std::int32_t seconds_left = 0;
  std::string caller_name;
  bool operator==(const Status&) const = default;
};

// --- encoding: each returns one whole frame.
std::string encode_frame(FrameType type, std::string_view payload);
std::string encode_hello(Purpose purpose, int version = protocol_version);
std::string encode_key(std::string_view key);
std::string encode_welcome();
std::string encode_refused(Refusal reason, std::string_view text);
std::string encode_screen(const ScreenState& screen);
// The cells that differ from `before`, and the cursor; "" when nothing changed. A
// change bigger than a whole screen goes as the whole screen.
std::string encode_changes(const ScreenState& before, const ScreenState& after);
std::string encode_bell();
std::string encode_status(const Status& status);

// Cuts a byte stream into frames, whatever pieces it arrives in.
class FrameReader {
 public:
  void feed(std::string_view bytes);
  // The next whole frame, or nothing until more bytes come. Nothing for ever once the
  // stream is broken.
  std::optional<Frame> next();
  bool broken() const { return broken_; }
  // Bytes held for a frame not yet whole.
  std::size_t buffered() const { return buffer_.size() - start_; }

 private:
  std::string buffer_;
  std::size_t start_ = 0;
  bool broken_ = false;
};

// --- decoding: nothing when the payload is malformed.
std::optional<Hello> decode_hello(const Frame& frame);
// A key as the keyboard gives it: one byte, or NUL and a scan code.
std::optional<std::string> decode_key(const Frame& frame);
std::optional<int> decode_welcome(const Frame& frame);
std::optional<Refused> decode_refused(const Frame& frame);
std::optional<Status> decode_status(const Frame& frame);
// Applies a screen or changes frame; false, and `screen` untouched, when malformed.
bool apply_screen(const Frame& frame, ScreenState& screen);

// The state of a local screen model.
ScreenState snapshot(const ScreenModel& model);
// Makes `model` show `screen`, so the console's drawing can draw it. A byte that the
// model never holds in a cell (a control code it acts on) shows as a blank.
void draw_into(const ScreenState& screen, ScreenModel& model);

}  // namespace platform::console
