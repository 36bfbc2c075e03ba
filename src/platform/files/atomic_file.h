// A file replaced as a whole: the new contents are written apart and put in place by
// a rename only when complete, so a reader on any node sees the old file or the new
// one, never a part or a mix. Dropped uncommitted, or killed, it changes nothing and
// leaves nothing behind.
#pragma once

#include <string>
#include <string_view>

#include "platform/os/unique_fd.h"

namespace platform {

// Whether the commit waits for the new contents to reach the disk. A file that carries
// its own checksum and is made again when a crash cut it short may leave that to the
// system, which saves a flush per file.
enum class Flush { to_disk, by_the_system };

class AtomicFile {
 public:
  // Opens the new contents in the directory of `path`; an empty path or one holding
  // a NUL is failure 64.
  explicit AtomicFile(const std::string& path, Flush flush = Flush::to_disk);
  ~AtomicFile();  // drops the new contents unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void write(std::string_view bytes);
  // Puts the new contents in place under `path`, flushed to the disk first unless
  // that is left to the system.
  void commit();

 private:
  void discard();
  std::string path_;
  Flush flush_;
  std::string temp_path_;  // empty while the new contents have no name
  UniqueFd fd_;
};

}  // namespace platform
