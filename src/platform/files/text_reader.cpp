// Text in memory is the buffer itself, read once; a file refills the buffer a block
// at a time. Either way the same rules apply to every byte.
#include "platform/files/text_reader.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>
#include <utility>

#include "platform/os/failure.h"
#include "platform/os/fd_io.h"

namespace platform {
namespace {

// Sixteen pages of a screen file per read: a long screen costs few calls.
constexpr std::size_t block_size = 64 * 1024;

constexpr char ctrl_z = '\x1a';

// The characters a run stops at, as next_stop counts them.
constexpr char stop_chars[] = {ctrl_z, '\r', '\n', ','};
constexpr std::size_t comma_kind = 3;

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
  std::fill(std::begin(next_stop_), std::end(next_stop_), std::string::npos);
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

std::size_t TextReader::next_stop(std::size_t which) {
  std::size_t& at = next_stop_[which];
  if (at == std::string::npos || at < pos_) {
    const void* hit = std::memchr(buffer_.data() + pos_, stop_chars[which], buffer_.size() - pos_);
    at = hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - buffer_.data())
                        : buffer_.size();
  }
  return at;
}

std::string TextReader::take_until(bool comma_stops) {
  std::string taken;
  // The run of plain characters left in the buffer goes over in one piece, and the
  // buffer is refilled only when the run reaches its end.
  while (taken.size() < max_line && peek() >= 0) {
    std::size_t stop = std::min(buffer_.size(), pos_ + (max_line - taken.size()));
    for (std::size_t which = 0; which < stop_kinds; ++which) {
      if (which != comma_kind || comma_stops) stop = std::min(stop, next_stop(which));
    }
    taken.append(buffer_, pos_, stop - pos_);
    pos_ = stop;
    if (stop < buffer_.size()) break;  // a stop, a Ctrl-Z or the cut at max_line
  }
  return taken;
}

std::string TextReader::read_item() {
  if (at_end()) throw RuntimeFailure(failure_past_end, "input past end of file");
  while (peek() == ' ') ++pos_;
  std::string item = take_until(true);
  if (peek() == ',') {
    ++pos_;
  } else {
    skip_line_end();
  }
  return item;
}

std::string TextReader::read_line() {
  if (at_end()) throw RuntimeFailure(failure_past_end, "input past end of file");
  std::string line = take_until(false);
  skip_line_end();
  return line;
}

}  // namespace platform
