// File access under the door's DOS-style names. A name is opened as given; on a
// case-sensitive file system a component not found as written is matched without
// regard to case, a backslash separates directories, and a name with an empty
// extension ("OPENSCR.") also finds the file without the dot. Relative names are
// taken from the base directory (the current directory in the real door).
#pragma once

#include <string>
#include <string_view>

namespace platform {

class FileSystem {
 public:
  explicit FileSystem(std::string base_dir = ".") : base_(std::move(base_dir)) {}

  // The path to open for `name`: an existing file found as described above, or the
  // name as written (backslashes turned) where nothing matches.
  std::string resolve(std::string_view name) const;

  // Whole file contents; a failure throws RuntimeFailure with the mapped code.
  std::string read_file(std::string_view name) const;
  // The first `count` bytes; a shorter file is failure 62 (input past end).
  std::string read_prefix(std::string_view name, std::size_t count) const;
  // Overwrites bytes at `offset` of an existing file without truncating it.
  void write_in_place(std::string_view name, std::size_t offset, std::string_view bytes) const;
  // Appends `line` and CR LF, creating the file when missing.
  void append_line(std::string_view name, std::string_view line) const;

  const std::string& base_dir() const { return base_; }

 private:
  std::string base_;
};

// Reads a text file item by item and line by line. Lines end in CR LF, a lone LF or
// a lone CR; a Ctrl-Z ends the text. Reading past the end is failure 62.
class TextReader {
 public:
  explicit TextReader(std::string text);

  bool at_end() const { return pos_ >= end_; }
  // Skips leading blanks; the item ends at the first comma (consumed) or at the end
  // of the line (consumed).
  std::string read_item();
  // The rest of the current line, its line end consumed.
  std::string read_line();

 private:
  void skip_line_end();
  std::string text_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
};

}  // namespace platform
