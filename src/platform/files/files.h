// File access under the door's DOS-style names. A name is opened as given; on a
// case-sensitive file system a component not found as written is matched without
// regard to case, a backslash separates directories, and a name with an empty
// extension ("OPENSCR.") also finds the file without the dot. Relative names are
// taken from the base directory (the current directory in the real door).
#pragma once

#include <string>
#include <string_view>

#include "platform/files/disk.h"
#include "platform/files/text_reader.h"

namespace platform {

class FileSystem {
 public:
  // On the machine's own disk.
  explicit FileSystem(std::string base_dir = ".") : FileSystem(real_disk(), std::move(base_dir)) {}
  // On `disk`, which must outlive it.
  FileSystem(const Disk& disk, std::string base_dir) : disk_(&disk), base_(std::move(base_dir)) {}

  // The path to open for `name`: an existing file found as described above, or the
  // name as written (backslashes turned) where nothing matches.
  std::string resolve(std::string_view name) const;

  // Every call below throws RuntimeFailure with the mapped code; a name that is
  // empty or holds a NUL is failure 64.

  // A text file opened for reading as it is shown; memory stays the same however
  // large the file.
  TextReader open_text(std::string_view name) const;
  // The first `count` bytes; a shorter file is failure 62 (input past end).
  std::string read_prefix(std::string_view name, std::size_t count) const;
  // Overwrites bytes at `offset` of an existing file without truncating it.
  void write_in_place(std::string_view name, std::size_t offset, std::string_view bytes) const;
  // Appends `line` and CR LF as a whole or not at all, creating the file when missing.
  // Nodes appending to one file at once take turns, so no line is torn or mixed.
  void append_line(std::string_view name, std::string_view line) const;

  const std::string& base_dir() const { return base_; }
  // The disk under the names, for the files opened by a resolved path.
  const Disk& disk() const { return *disk_; }

 private:
  const Disk* disk_;
  std::string base_;
};

}  // namespace platform
