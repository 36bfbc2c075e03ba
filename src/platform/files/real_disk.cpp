// Every open retries after a signal and takes regular files only (see fd_io.h).
#include "platform/files/real_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

#include "platform/files/atomic_file.h"
#include "platform/files/file_name.h"
#include "platform/files/whole_append.h"
#include "platform/os/failure.h"
#include "platform/os/fd_io.h"
#include "platform/os/unique_dir.h"

namespace platform {
namespace {

// A read is grown a block at a time, so memory follows the bytes actually there, not
// a size someone asked for.
constexpr std::size_t read_block = 64 * 1024;

class RealNewContents final : public NewContents {
 public:
  RealNewContents(const std::string& path, Flush flush) : file_(path, flush) {}
  void write(std::string_view bytes) override { file_.write(bytes); }
  void commit() override { file_.commit(); }

 private:
  AtomicFile file_;
};

}  // namespace

const Disk& real_disk() {
  // Built on the first call and kept until the program exits, so a FileSystem may hold a plain
  // pointer to it.
  static const RealDisk disk;
  return disk;
}

std::optional<DiskEntry> RealDisk::stat(const std::string& path) const {
  struct stat st {};
  // lstat looks at the name itself, so a link is seen as a link before it is followed. Any
  // failure, not just a missing file, reads as no entry.
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  DiskEntry entry;
  if (S_ISLNK(st.st_mode)) {
    entry.link = true;
    // This overwrites `st` with what the link points to, so the fields below describe the target.
    // If the target cannot be reached, the entry keeps its defaults for them.
    if (::stat(path.c_str(), &st) != 0) {
      entry.dangling = true;
      return entry;
    }
  }
  entry.folder = S_ISDIR(st.st_mode);
  entry.regular = S_ISREG(st.st_mode);
  entry.size = static_cast<std::uint64_t>(st.st_size);
  entry.modified_seconds = st.st_mtime;
  return entry;
}

std::vector<std::string> RealDisk::list(const std::string& dir) const {
  std::vector<std::string> names;
  const UniqueDir d = open_dir(dir);
  // A folder that cannot be opened lists as empty; callers see no failure.
  if (!d) return names;
  while (const dirent* e = ::readdir(d.get())) {
    // The name is copied at once, since the next readdir may reuse the memory behind `e`.
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  }
  return names;
}

TextReader RealDisk::open_text(const std::string& path, const std::string& what) const {
  return TextReader(open_file(path, O_RDONLY, what), what);
}

std::string RealDisk::read(const std::string& path, std::size_t count, const std::string& what) const {
  const UniqueFd fd = open_file(path, O_RDONLY, what);
  std::string data;
  // Asked for 150000 bytes of a long file, this reads 65536, 65536 and 18928. For a file of 10
  // bytes the first round grows `data` by a block, trims it to 10 and stops, as a short read means
  // the end.
  while (data.size() < count) {
    const std::size_t had = data.size();
    const std::size_t want = std::min(count - had, read_block);
    data.resize(had + want);
    const std::size_t got = read_all(fd.get(), std::span<char>(data).subspan(had), what);
    data.resize(had + got);
    if (got < want) break;
  }
  return data;
}

void RealDisk::write_at(const std::string& path, std::uint64_t offset, std::string_view bytes,
                        const std::string& what) const {
  // Without O_CREAT a missing file is a failure, and without O_TRUNC the bytes outside the written
  // range stay.
  const UniqueFd fd = open_file(path, O_WRONLY, what);
  write_all_at(fd.get(), offset, bytes, what);
}

void RealDisk::append(const std::string& path, std::string_view text, const std::string& what) const {
  const UniqueFd fd = open_file(path, O_WRONLY | O_CREAT | O_APPEND, what);
  append_whole(fd.get(), text, what);
}

std::unique_ptr<NewContents> RealDisk::replace(const std::string& path, Flush flush) const {
  return std::make_unique<RealNewContents>(path, flush);
}

void RealDisk::remove(const std::string& path) const {
  // unlink takes a C string, so a NUL in the path would make it remove a different file.
  check_file_name(path);
  if (::unlink(path.c_str()) != 0) throw_errno(errno, "remove " + path);
}

void RealDisk::make_dir(const std::string& path) const {
  check_file_name(path);
  // The process's umask narrows these permissions. A folder that already exists is a failure too.
  if (::mkdir(path.c_str(), 0777) != 0) throw_errno(errno, "make " + path);
}

RecordFile RealDisk::open_records(const std::string& path) const {
  return RecordFile(path);
}

}  // namespace platform
