// A file of the inbound, opened once: what is judged, held, published and kept aside
// is read from this one descriptor, so a file put under the same name meanwhile (a
// mailer overwriting, or anyone else who writes the inbound) is never taken for it.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/os/unique_fd.h"

namespace league {

// Who a file is: a name that no longer leads to it names another file.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

class InboundFile {
 public:
  // Follows no link and waits on no FIFO; !is_open() with errno set when it fails.
  explicit InboundFile(std::string path);

  bool is_open() const { return static_cast<bool>(fd_); }
  bool is_regular() const { return S_ISREG(seen_.st_mode); }
  const std::string& path() const { return path_; }
  std::size_t size() const { return static_cast<std::size_t>(seen_.st_size < 0 ? 0 : seen_.st_size); }
  FileIdentity identity() const { return {seen_.st_dev, seen_.st_ino}; }

  // Up to `limit` bytes from the start; false with errno set when reading fails.
  bool read_start(std::size_t limit, std::string& bytes) const;

  enum class Whole { read, too_large, growing, failed };
  // The whole file when it holds at most `limit` bytes. `growing` when its size or its
  // time of change moved while it was read: a writer is not done with it.
  Whole read_whole(std::size_t limit, std::string& bytes) const;

 private:
  std::string path_;
  platform::UniqueFd fd_;
  struct stat seen_ {};
};

// Removes `path` when it still names the file `identity` says; another file put there
// since stays for the next run.
void remove_if_same(const std::string& path, const FileIdentity& identity);

}  // namespace league
