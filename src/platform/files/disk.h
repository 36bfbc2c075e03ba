// The few calls through which the door and the tools reach their files, so that one
// visit or one run can be given a disk of its own: the real one, or one in memory
// that fails any call on any path. Paths reach a disk as they are to be opened (the
// DOS names already resolved); every failure throws RuntimeFailure with the code its
// errno maps to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/atomic_file.h"
#include "platform/files/record_file.h"
#include "platform/files/text_reader.h"

namespace platform {

// Each call of a Disk, and each of the later steps a failure can strike at.
enum class DiskCall {
  stat,
  list,
  open_text,
  read,
  write_at,
  append,
  replace,  // making the new contents
  commit,   // putting them in place
  remove,
  make_dir,
  open_records,
  write_records,  // a write to a record file opened on the disk
};

// What a path holds. For a symbolic link the rest tells what it leads to.
struct DiskEntry {
  bool link = false;
  bool dangling = false;  // a link that leads to nothing
  bool folder = false;
  bool regular = false;  // neither is a device, a FIFO or a socket
  std::uint64_t size = 0;
  std::int64_t modified_seconds = 0;
};

// A file's new contents, taken in whole by commit() or not at all.
class NewContents {
 public:
  virtual ~NewContents() = default;
  virtual void write(std::string_view bytes) = 0;
  virtual void commit() = 0;
};

class Disk {
 public:
  virtual ~Disk() = default;

  // What `path` is, or nothing when no entry of that name can be reached.
  virtual std::optional<DiskEntry> stat(const std::string& path) const = 0;
  // The names in folder `dir`, without "." and ".."; none when it cannot be read.
  virtual std::vector<std::string> list(const std::string& dir) const = 0;
  // A regular file read as text; `what` names it in a failure.
  virtual TextReader open_text(const std::string& path, const std::string& what) const = 0;
  // The first `count` bytes of a regular file, fewer when it is shorter.
  virtual std::string read(const std::string& path, std::size_t count, const std::string& what) const = 0;
  // Overwrites bytes at `offset` of an existing file without truncating it.
  virtual void write_at(const std::string& path, std::uint64_t offset, std::string_view bytes,
                        const std::string& what) const = 0;
  // Appends `text` whole or not at all (see whole_append.h), creating the file when missing.
  virtual void append(const std::string& path, std::string_view text, const std::string& what) const = 0;
  // New contents for `path` (see atomic_file.h): readers see the old file until the commit,
  // which waits for them to reach the disk unless `flush` leaves that to the system.
  virtual std::unique_ptr<NewContents> replace(const std::string& path,
                                               Flush flush = Flush::to_disk) const = 0;
  virtual void remove(const std::string& path) const = 0;
  virtual void make_dir(const std::string& path) const = 0;
  // A file of records (see record_file.h), created empty when missing.
  virtual RecordFile open_records(const std::string& path) const = 0;
};

// The machine's own disk. It keeps nothing between calls, so every user may share it.
const Disk& real_disk();

}  // namespace platform
