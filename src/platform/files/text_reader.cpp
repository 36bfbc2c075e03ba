// Text in memory is the buffer itself, read once; a file refills the buffer a block
// at a time. Either way the same rules apply to every byte.
#include "platform/files/text_reader.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>
#include <string_view>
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

TextReader::TextReader(std::string text) : buffer_(std::move(text)), end_(buffer_.size()) {}

TextReader::TextReader(UniqueFd fd, std::string name)
    : fd_(std::move(fd)), name_(std::move(name)), buffer_(block_size, '\0') {
  refill();
}

bool TextReader::refill() {
  if (!fd_) return false;
  end_ = read_all(fd_.get(), std::span<char>(buffer_), name_);
  pos_ = 0;
  std::fill(std::begin(next_stop_), std::end(next_stop_), std::string::npos);
  return end_ > 0;
}

int TextReader::peek() {
  if (ended_) return -1;
  if (pos_ == end_ && !refill()) {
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
    const void* hit = std::memchr(buffer_.data() + pos_, stop_chars[which], end_ - pos_);
    at = hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - buffer_.data()) : end_;
  }
  return at;
}

std::size_t TextReader::run_end(bool comma_stops, std::size_t room) {
  std::size_t stop = std::min(end_, pos_ + room);
  for (std::size_t which = 0; which < stop_kinds; ++which) {
    if (which != comma_kind || comma_stops) stop = std::min(stop, next_stop(which));
  }
  return stop;
}

std::string_view TextReader::take_until(bool comma_stops) {
  if (peek() < 0) return {};
  const std::size_t start = pos_;
  pos_ = run_end(comma_stops, max_line);
  // A run that stops inside the buffer is handed out where it stands.
  if (pos_ < end_ || !fd_) return std::string_view(buffer_).substr(start, pos_ - start);
  // The run goes on into the next block, which the refill puts over this one: it is
  // gathered apart, in room kept for the longest line.
  pieced_.reserve(max_line);
  pieced_.assign(buffer_, start, pos_ - start);
  while (pieced_.size() < max_line && peek() >= 0) {
    const std::size_t stop = run_end(comma_stops, max_line - pieced_.size());
    pieced_.append(buffer_, pos_, stop - pos_);
    pos_ = stop;
    if (stop < end_) break;  // a stop, a Ctrl-Z or the cut at max_line
  }
  return pieced_;
}

std::string_view TextReader::kept_over_refill(std::string_view taken) {
  // Skipping a line end looks at most two characters on; should that reach the end of
  // the block, the refill would overwrite what `taken` shows.
  if (!fd_ || pos_ + 1 < end_ || taken.data() == pieced_.data()) return taken;
  pieced_.assign(taken);
  return pieced_;
}

std::string TextReader::read_item() {
  if (at_end()) throw RuntimeFailure(failure_past_end, "input past end of file");
  while (peek() == ' ') ++pos_;
  const std::string_view item = kept_over_refill(take_until(true));
  if (peek() == ',') {
    ++pos_;
  } else {
    skip_line_end();
  }
  return std::string(item);
}

std::string TextReader::read_line() {
  return std::string(read_line_view());
}

std::string_view TextReader::read_line_view() {
  if (at_end()) throw RuntimeFailure(failure_past_end, "input past end of file");
  const std::string_view line = kept_over_refill(take_until(false));
  skip_line_end();
  return line;
}

}  // namespace platform
