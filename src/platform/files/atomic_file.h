// A file replaced as a whole: the new contents are written apart and put in place by
// a rename only when complete, so a reader on any node sees the old file or the new
// one, never a part or a mix. Dropped uncommitted, or killed, it changes nothing and
// leaves nothing behind.
#pragma once

#include <string>
#include <string_view>

#include "platform/os/unique_fd.h"

namespace platform {

class AtomicFile {
 public:
  // Opens the new contents in the directory of `path`; an empty path or one holding
  // a NUL is failure 64.
  explicit AtomicFile(const std::string& path);
  ~AtomicFile();  // drops the new contents unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void write(std::string_view bytes);
  // Flushes the new contents to the disk and puts them in place under `path`.
  void commit();

 private:
  void discard();
  std::string path_;
  std::string temp_path_;  // empty while the new contents have no name
  UniqueFd fd_;
};

}  // namespace platform
