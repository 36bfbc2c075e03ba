// A file replaced as a whole: the new contents go to a temporary file beside it and
// are renamed over the old one only when complete, so a reader on any node sees the
// old file or the new one, never a part or a mix. Dropped uncommitted, nothing changes.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class AtomicFile {
 public:
  // Creates the temporary file in the directory of `path`.
  explicit AtomicFile(const std::string& path);
  ~AtomicFile();  // removes the temporary file unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void write(std::string_view bytes);
  // Flushes the new contents to the disk and puts them in place under `path`.
  void commit();

 private:
  void discard();
  std::string path_;
  std::string temp_path_;
  int fd_ = -1;
};

}  // namespace platform
