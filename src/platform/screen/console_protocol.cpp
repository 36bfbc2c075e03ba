// Encoding and decoding of the console protocol's frames. Decoders check every length
// and range before they read, since the bytes come from another process.
#include "platform/screen/console_protocol.h"

#include <cassert>

namespace platform::console {
namespace {

constexpr int rows = ScreenModel::rows;
constexpr int cols = ScreenModel::cols;
constexpr std::size_t cell_bytes = 2;
constexpr std::size_t screen_payload = 2 + rows * cols * cell_bytes;
constexpr std::size_t run_header = 3;

void put_cell(std::string& out, const Cell& cell) {
  out.push_back(static_cast<char>(cell.ch));
  out.push_back(static_cast<char>(cell.attr));
}

Cell cell_at(std::string_view bytes, std::size_t at) {
  return Cell{static_cast<unsigned char>(bytes[at]), static_cast<unsigned char>(bytes[at + 1])};
}

unsigned byte_at(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

bool valid_cursor(unsigned row, unsigned col) {
  return row >= 1 && row <= rows && col >= 1 && col <= cols;
}

std::string cursor_bytes(const ScreenState& screen) {
  return {static_cast<char>(screen.cursor_row), static_cast<char>(screen.cursor_col)};
}

}  // namespace

std::string encode_frame(FrameType type, std::string_view payload) {
  assert(payload.size() <= max_payload);
  std::string out;
  out.reserve(header_size + payload.size());
  out.push_back(static_cast<char>(type));
  out.push_back(static_cast<char>(payload.size() >> 8));
  out.push_back(static_cast<char>(payload.size() & 0xFF));
  out.append(payload);
  return out;
}

std::string encode_hello(Purpose purpose, int version) {
  std::string payload(hello_magic);
  payload.push_back(static_cast<char>(version));
  payload.push_back(static_cast<char>(purpose));
  return encode_frame(FrameType::hello, payload);
}

std::string encode_key(std::string_view key) {
  return encode_frame(FrameType::key, key);
}

std::string encode_welcome() {
  return encode_frame(FrameType::welcome, std::string(1, static_cast<char>(protocol_version)));
}

std::string encode_refused(Refusal reason, std::string_view text) {
  std::string payload(1, static_cast<char>(reason));
  payload.append(text.substr(0, max_payload - 1));
  return encode_frame(FrameType::refused, payload);
}

std::string encode_screen(const ScreenState& screen) {
  std::string payload = cursor_bytes(screen);
  payload.reserve(screen_payload);
  for (const auto& row : screen.cells) {
    for (const Cell& cell : row) put_cell(payload, cell);
  }
  return encode_frame(FrameType::screen, payload);
}

std::string encode_changes(const ScreenState& before, const ScreenState& after) {
  std::string payload = cursor_bytes(after);
  for (int r = 0; r < rows; ++r) {
    int c = 0;
    while (c < cols) {
      if (before.cells[r][c] == after.cells[r][c]) {
        ++c;
        continue;
      }
      const int first = c;
      while (c < cols && before.cells[r][c] != after.cells[r][c]) ++c;
      payload.push_back(static_cast<char>(r + 1));
      payload.push_back(static_cast<char>(first + 1));
      payload.push_back(static_cast<char>(c - first));
      for (int i = first; i < c; ++i) put_cell(payload, after.cells[r][i]);
    }
  }
  const bool cursor_moved = before.cursor_row != after.cursor_row || before.cursor_col != after.cursor_col;
  if (payload.size() == 2 && !cursor_moved) return {};
  if (payload.size() >= screen_payload) return encode_screen(after);
  return encode_frame(FrameType::changes, payload);
}

std::string encode_bell() {
  return encode_frame(FrameType::bell, {});
}

std::string encode_status(const Status& status) {
  std::string payload(1, static_cast<char>((status.caller_known ? 1 : 0) | (status.watched ? 2 : 0)));
  const auto left = static_cast<std::uint32_t>(status.seconds_left);
  for (int shift = 24; shift >= 0; shift -= 8) payload.push_back(static_cast<char>((left >> shift) & 0xFF));
  payload.append(std::string_view(status.caller_name).substr(0, max_payload - payload.size()));
  return encode_frame(FrameType::status, payload);
}

void FrameReader::feed(std::string_view bytes) {
  if (broken_) return;
  // Bytes already taken go before the buffer grows, so it never holds more than a
  // frame and the piece just fed.
  if (start_ > 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes);
}

std::optional<Frame> FrameReader::next() {
  if (broken_) return std::nullopt;
  const std::string_view rest = std::string_view(buffer_).substr(start_);
  if (rest.size() < header_size) return std::nullopt;
  const std::size_t length = byte_at(rest, 1) << 8 | byte_at(rest, 2);
  if (length > max_payload) {
    broken_ = true;
    buffer_.clear();
    start_ = 0;
    return std::nullopt;
  }
  if (rest.size() < header_size + length) return std::nullopt;
  Frame frame{static_cast<FrameType>(rest[0]), std::string(rest.substr(header_size, length))};
  start_ += header_size + length;
  return frame;
}

std::optional<Hello> decode_hello(const Frame& frame) {
  const std::string_view p = frame.payload;
  if (frame.type != FrameType::hello || p.size() < hello_magic.size() + 2) return std::nullopt;
  if (p.substr(0, hello_magic.size()) != hello_magic) return std::nullopt;
  const unsigned purpose = byte_at(p, hello_magic.size() + 1);
  if (purpose != 1 && purpose != 2) return std::nullopt;
  return Hello{static_cast<int>(byte_at(p, hello_magic.size())), static_cast<Purpose>(purpose)};
}

std::optional<std::string> decode_key(const Frame& frame) {
  const std::string& p = frame.payload;
  if (frame.type != FrameType::key) return std::nullopt;
  if (p.size() == 1 || (p.size() == 2 && p[0] == '\0')) return p;
  return std::nullopt;
}

std::optional<int> decode_welcome(const Frame& frame) {
  if (frame.type != FrameType::welcome || frame.payload.empty()) return std::nullopt;
  return static_cast<int>(byte_at(frame.payload, 0));
}

std::optional<Refused> decode_refused(const Frame& frame) {
  if (frame.type != FrameType::refused || frame.payload.empty()) return std::nullopt;
  return Refused{static_cast<Refusal>(frame.payload[0]), frame.payload.substr(1)};
}

std::optional<Status> decode_status(const Frame& frame) {
  const std::string_view p = frame.payload;
  if (frame.type != FrameType::status || p.size() < 5) return std::nullopt;
  std::uint32_t left = 0;
  for (std::size_t i = 1; i < 5; ++i) left = left << 8 | byte_at(p, i);
  Status status;
  status.caller_known = (byte_at(p, 0) & 1) != 0;
  status.watched = (byte_at(p, 0) & 2) != 0;
  status.seconds_left = static_cast<std::int32_t>(left);
  status.caller_name = std::string(p.substr(5));
  return status;
}

bool apply_screen(const Frame& frame, ScreenState& screen) {
  const std::string_view p = frame.payload;
  if (frame.type != FrameType::screen && frame.type != FrameType::changes) return false;
  if (p.size() < 2 || !valid_cursor(byte_at(p, 0), byte_at(p, 1))) return false;
  ScreenState next = screen;
  next.cursor_row = static_cast<int>(byte_at(p, 0));
  next.cursor_col = static_cast<int>(byte_at(p, 1));
  if (frame.type == FrameType::screen) {
    if (p.size() != screen_payload) return false;
    std::size_t at = 2;
    for (auto& row : next.cells) {
      for (Cell& cell : row) {
        cell = cell_at(p, at);
        at += cell_bytes;
      }
    }
  } else {
    std::size_t at = 2;
    while (at < p.size()) {
      if (p.size() - at < run_header) return false;
      const unsigned row = byte_at(p, at);
      const unsigned first = byte_at(p, at + 1);
      const unsigned count = byte_at(p, at + 2);
      at += run_header;
      if (!valid_cursor(row, first) || count == 0 || first + count - 1 > cols) return false;
      if (p.size() - at < count * cell_bytes) return false;
      for (unsigned i = 0; i < count; ++i) {
        next.cells[row - 1][first - 1 + i] = cell_at(p, at);
        at += cell_bytes;
      }
    }
  }
  screen = next;
  return true;
}

ScreenState snapshot(const ScreenModel& model) {
  ScreenState state;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) state.cells[r][c] = model.cell(r + 1, c + 1);
  }
  state.cursor_row = model.cursor_row();
  state.cursor_col = model.cursor_col();
  return state;
}

void draw_into(const ScreenState& screen, ScreenModel& model) {
  model.set_scroll_region(1, rows);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const Cell& cell = screen.cells[r][c];
      if (model.cell(r + 1, c + 1) == cell) continue;
      model.locate(r + 1, c + 1);
      model.set_colour(cell.attr & 0x0F, cell.attr >> 4);
      model.write(std::string(1, static_cast<char>(acts_on(cell.ch) ? ' ' : cell.ch)));
    }
  }
  model.locate(screen.cursor_row, screen.cursor_col);
}

}  // namespace platform::console
