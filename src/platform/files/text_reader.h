// Reads a text file item by item and line by line, as it is shown: through one fixed
// buffer, so memory does not grow with the file. Lines end in CR LF, a lone LF or a
// lone CR; a Ctrl-Z ends the text. Reading past the end is failure 62. A line longer
// than max_line is cut there and its rest read as the lines after it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/os/unique_fd.h"

namespace platform {

class TextReader {
 public:
  // Longer than any line a sysop writes by hand, small beside the door's memory.
  static constexpr std::size_t max_line = 64 * 1024;

  // Over text already in memory (tests, fuzzers).
  explicit TextReader(std::string text);
  // Streams from `fd`, an open file; `name` words the failures. The first block is
  // read at once, so a file that cannot be read fails here, before anything is shown.
  TextReader(UniqueFd fd, std::string name);

  bool at_end() { return peek() < 0; }
  // Skips leading blanks; the item ends at the first comma (consumed) or at the end
  // of the line (consumed).
  std::string read_item();
  // The rest of the current line, its line end consumed.
  std::string read_line();
  // The same without a copy of its own: the view lasts until the next read.
  std::string_view read_line_view();

 private:
  // The next character, or -1 at the end of the text.
  int peek();
  bool refill();
  void skip_line_end();
  // Takes characters up to a line end (or a comma with `comma_stops`), at most
  // max_line of them; the view lasts until the buffer is refilled or the next take.
  std::string_view take_until(bool comma_stops);
  // Where the run from pos_ stops within the buffer, at most `room` characters on.
  std::size_t run_end(bool comma_stops, std::size_t room);
  // `taken`, moved out of the buffer when the line end after it may refill the buffer.
  std::string_view kept_over_refill(std::string_view taken);
  // Where in the buffer the next `which` (an index into stop_chars) stands at or
  // after pos_, or the buffer's end.
  std::size_t next_stop(std::size_t which);

  UniqueFd fd_;  // none for text in memory
  std::string name_;
  std::string buffer_;
  // The end of the text in buffer_: a file's buffer keeps its block size, so a refill
  // does not clear it first.
  std::size_t end_ = 0;
  std::size_t pos_ = 0;
  std::string pieced_;  // a run that went on over a refill
  bool ended_ = false;  // the file or a Ctrl-Z was reached
  // Where each character that can end a run was last found in the buffer, so that
  // every byte is searched once for each however short the lines are; npos until
  // searched.
  static constexpr std::size_t stop_kinds = 4;
  std::size_t next_stop_[stop_kinds] = {std::string::npos, std::string::npos, std::string::npos,
                                        std::string::npos};
};

}  // namespace platform
