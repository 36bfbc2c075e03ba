// Text in memory is the buffer itself, read once; a file refills the buffer a block
// at a time. Either way the same rules apply to every byte.
#include "platform/files/text_reader.h"

#include <algorithm>
#include <span>
#include <utility>

#include "platform/os/failure.h"
#include "platform/os/fd_io.h"

namespace platform {
namespace {

// Sixteen pages of a screen file per read: a long screen costs few calls.
constexpr std::size_t block_size = 64 * 1024;

constexpr char ctrl_z = '\x1a';

}  // namespace

TextReader::TextReader(std::string text) : buffer_(std::move(text)) {}

TextReader::TextReader(UniqueFd fd, std::string name) : fd_(std::move(fd)), name_(std::move(name)) {
  buffer_.reserve(block_size);
  refill();
}

bool TextReader::refill() {
  if (!fd_) return false;
  buffer_.resize(block_size);
  buffer_.resize(read_all(fd_.get(), std::span<char>(buffer_), name_));
  pos_ = 0;
  return !buffer_.empty();
}

int TextReader::peek() {
  if (ended_) return -1;
  if (pos_ == buffer_.size() && !refill()) {
    ended_ = true;
    return -1;
  }
  const char c = buffer_[pos_];
  if (c == ctrl_z) {
    ended_ = true;
    return -1;
  }
  return static_cast<unsigned char>(c);
}

void TextReader::skip_line_end() {
  if (peek() == '\r') {
    ++pos_;
    if (peek() == '\n') ++pos_;
  } else if (peek() == '\n') {
    ++pos_;
  }
}

template <typename Stops>
std::string TextReader::take_until(Stops stops) {
  std::string taken;
  // The run of plain characters left in the buffer goes over in one piece, and the
  // buffer is refilled only when the run reaches its end.
  while (taken.size() < max_line && peek() >= 0) {
    const std::size_t end = std::min(buffer_.size(), pos_ + (max_line - taken.size()));
    std::size_t stop = pos_;
    while (stop < end && buffer_[stop] != ctrl_z && !stops(static_cast<unsigned char>(buffer_[stop]))) ++stop;
    taken.append(buffer_, pos_, stop - pos_);
    pos_ = stop;
    if (stop < buffer_.size()) break;  // a stop, a Ctrl-Z or the cut at max_line
  }
  return taken;
}

std::string TextReader::read_item() {
  if (at_end()) throw RuntimeFailure(failure_past_end, "input past end of file");
  while (peek() == ' ') ++pos_;
  std::string item = take_until([](int c) { return c == ',' || c == '\r' || c == '\n'; });
  if (peek() == ',') {
    ++pos_;
  } else {
    skip_line_end();
  }
  return item;
}

std::string TextReader::read_line() {
  if (at_end()) throw RuntimeFailure(failure_past_end, "input past end of file");
  std::string line = take_until([](int c) { return c == '\r' || c == '\n'; });
  skip_line_end();
  return line;
}

}  // namespace platform
