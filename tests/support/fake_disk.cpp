// Faults are looked up before a call reaches the disk under them; the memory disk
// words its own failures as the machine's calls do.
#include "support/fake_disk.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/file_name.h"
#include "platform/files/whole_append.h"
#include "platform/os/failure.h"
#include "platform/os/fd_io.h"

namespace fakes {

using platform::DiskCall;
using platform::DiskEntry;

// Serves disk calls either from the machine or from a map in memory, after asking a list of faults
// whether the call should fail. FaultyDisk passes what gets through to the real disk, and FakeDisk
// finds the path in its map and opens the entry's memory file again through reopen. A fault is
// thrown as its errno, except in stat and list, which answer as if nothing were there.
// Replacements gather their bytes in HeldContents and touch the target only at commit, where a
// second fault can strike.
void DiskFaults::fail(DiskCall call, const std::string& path, int err) {
  faults_.emplace_back(call, path, err);
}

// Paths are compared as plain strings, with no tidying. The first match wins, so setting another
// errno for the same call and path later has no effect.
int DiskFaults::fault(DiskCall call, const std::string& path) const {
  for (const auto& [c, p, err] : faults_) {
    if (c == call && p == path) return err;
  }
  return 0;
}

void DiskFaults::check(DiskCall call, const std::string& path, const std::string& what) const {
  if (const int err = fault(call, path)) platform::throw_errno(err, what);
}

namespace {

// New contents whose commit may meet a fault before it puts them in place.
template <typename Commit>
class HeldContents final : public platform::NewContents {
 public:
  // The callable is moved in because FaultyDisk's holds a unique_ptr and cannot be copied.
  explicit HeldContents(Commit commit) : commit_(std::move(commit)) {}
  void write(std::string_view bytes) override { bytes_ += bytes; }
  // Contents dropped without a commit never run the callable, so the target stays as it was.
  void commit() override { commit_(bytes_); }

 private:
  Commit commit_;
  std::string bytes_;
};

// Deduces the type of a lambda, which the callers could not write out as a template argument.
template <typename Commit>
std::unique_ptr<platform::NewContents> held(Commit commit) {
  return std::make_unique<HeldContents<Commit>>(std::move(commit));
}

platform::UniqueFd memory_file(const std::string& bytes) {
  // The name is only a label and need not be unique; the memory is freed when the last descriptor
  // on it closes.
  platform::UniqueFd fd(::memfd_create("fake-disk", MFD_CLOEXEC));
  if (!fd) platform::throw_errno(errno, "memfd_create");
  platform::write_all_at(fd.get(), 0, bytes, "memory file");
  return fd;
}

}  // namespace

// ---- the machine's disk with faults

std::optional<DiskEntry> FaultyDisk::stat(const std::string& path) const {
  // Whatever errno was set, the caller sees only a missing entry, as the result has no room for a
  // reason.
  if (faults.fault(DiskCall::stat, path) != 0) return std::nullopt;
  return real_.stat(path);
}

std::vector<std::string> FaultyDisk::list(const std::string& dir) const {
  if (faults.fault(DiskCall::list, dir) != 0) return {};
  return real_.list(dir);
}

platform::TextReader FaultyDisk::open_text(const std::string& path, const std::string& what) const {
  faults.check(DiskCall::open_text, path, "open " + what);
  return real_.open_text(path, what);
}

std::string FaultyDisk::read(const std::string& path, std::size_t count, const std::string& what) const {
  faults.check(DiskCall::read, path, "open " + what);
  return real_.read(path, count, what);
}

void FaultyDisk::write_at(const std::string& path, std::uint64_t offset, std::string_view bytes,
                          const std::string& what) const {
  faults.check(DiskCall::write_at, path, "open " + what);
  real_.write_at(path, offset, bytes, what);
}

void FaultyDisk::append(const std::string& path, std::string_view text, const std::string& what) const {
  faults.check(DiskCall::append, path, "append " + what);
  real_.append(path, text, what);
}

std::unique_ptr<platform::NewContents> FaultyDisk::replace(const std::string& path,
                                                           platform::Flush flush) const {
  faults.check(DiskCall::replace, path, "create " + path);
  // The real replacement is begun now, so its own failures come at this call, but it gets no bytes
  // until commit. The lambda keeps `this`, so the disk must outlive the returned contents.
  return held([this, path, out = real_.replace(path, flush)](const std::string& bytes) {
    // Checked before anything is written: a fault here leaves the real replacement uncommitted and
    // the old file in place.
    faults.check(DiskCall::commit, path, "replace " + path);
    out->write(bytes);
    out->commit();
  });
}

void FaultyDisk::remove(const std::string& path) const {
  faults.check(DiskCall::remove, path, "remove " + path);
  real_.remove(path);
}

void FaultyDisk::make_dir(const std::string& path) const {
  faults.check(DiskCall::make_dir, path, "make " + path);
  real_.make_dir(path);
}

platform::RecordFile FaultyDisk::open_records(const std::string& path) const {
  faults.check(DiskCall::open_records, path, "open " + path);
  // This fault belongs to later writes, so it is not thrown here but handed to the record file as
  // the errno to refuse with. RealDisk's open_records takes only a path, hence the opening by hand
  // below.
  const int refused = faults.fault(DiskCall::write_records, path);
  if (refused == 0) return real_.open_records(path);
  platform::check_file_name(path);
  return platform::RecordFile(platform::open_file(path, O_RDWR | O_CREAT, path), path, refused);
}

// ---- the disk in memory

void FakeDisk::put_folder(const std::string& path) {
  // Ends the climb through the parents. The root gets no entry in the map, which is why stat,
  // check_parent and make_dir treat "/" apart.
  if (path == "/" || path.empty()) return;
  // Parents go in first: "/work/node1" puts "/work" and then itself.
  put_folder(platform::split_path(path).dir);
  entries_[path] = Entry{true, {}};
}

void FakeDisk::put(const std::string& path, const std::string& bytes) {
  put_folder(platform::split_path(path).dir);
  entries_[path] = Entry{false, memory_file(bytes)};
}

// Asks no faults, so a test can look at a file whose reads are set to fail. A folder gives empty
// bytes, like a missing file.
std::string FakeDisk::contents(const std::string& path) const {
  const auto it = entries_.find(path);
  if (it == entries_.end() || it->second.folder) return {};
  struct stat st {};
  ::fstat(it->second.bytes.get(), &st);
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  bytes.resize(platform::read_all_at(it->second.bytes.get(), 0, bytes, path));
  return bytes;
}

void FakeDisk::check_parent(const std::string& path, const std::string& verb, const std::string& what) const {
  const std::string dir = platform::split_path(path).dir;
  if (dir == "/") return;
  const auto it = entries_.find(dir);
  if (it == entries_.end()) platform::throw_errno(ENOENT, verb + " " + what);
  if (!it->second.folder) platform::throw_errno(ENOTDIR, verb + " " + what);
}

// Creation happens in the map, not in the kernel: a missing path is ENOENT without O_CREAT, and
// with it gets an empty memory file once its parent is found to be a folder.
platform::UniqueFd FakeDisk::reopen(const std::string& path, int flags, const std::string& verb,
                                    const std::string& what) const {
  platform::check_file_name(path);
  auto it = entries_.find(path);
  if (it == entries_.end()) {
    if ((flags & O_CREAT) == 0) platform::throw_errno(ENOENT, verb + " " + what);
    check_parent(path, verb, what);
    it = entries_.emplace(path, Entry{false, memory_file("")}).first;
  }
  // Refused for reading too, since a folder's entry has no descriptor to open again.
  if (it->second.folder) platform::throw_errno(EISDIR, verb + " " + what);
  // A new open file description of the same memory, as open() of one path gives.
  const std::string self = "/proc/self/fd/" + std::to_string(it->second.bytes.get());
  // The file exists by now, so O_CREAT is dropped: append's O_WRONLY | O_APPEND | O_CREAT arrives
  // as O_WRONLY | O_APPEND. Duplicating the descriptor instead would share one offset between
  // openings.
  return platform::open_fd(self, flags & ~O_CREAT, verb + " " + what);
}

std::optional<DiskEntry> FakeDisk::stat(const std::string& path) const {
  if (faults.fault(DiskCall::stat, path) != 0) return std::nullopt;
  if (path == "/") return DiskEntry{true, false, 0, 0};
  const auto it = entries_.find(path);
  if (it == entries_.end()) return std::nullopt;
  DiskEntry entry;
  entry.folder = it->second.folder;
  entry.regular = !it->second.folder;
  if (entry.regular) {
    struct stat st {};
    ::fstat(it->second.bytes.get(), &st);
    entry.size = static_cast<std::uint64_t>(st.st_size);
    entry.modified_seconds = st.st_mtime;
  }
  return entry;
}

std::vector<std::string> FakeDisk::list(const std::string& dir) const {
  if (faults.fault(DiskCall::list, dir) != 0) return {};
  std::vector<std::string> names;
  for (const auto& [path, entry] : entries_) {
    const platform::PathParts parts = platform::split_path(path);
    // Takes direct children only: listing "/work" gives "node1" but not a file inside
    // "/work/node1". A folder that is not there gives an empty list.
    if (parts.dir == dir) names.push_back(parts.base);
  }
  return names;
}

platform::TextReader FakeDisk::open_text(const std::string& path, const std::string& what) const {
  faults.check(DiskCall::open_text, path, "open " + what);
  return platform::TextReader(reopen(path, O_RDONLY, "open", what), what);
}

std::string FakeDisk::read(const std::string& path, std::size_t count, const std::string& what) const {
  faults.check(DiskCall::read, path, "open " + what);
  const platform::UniqueFd fd = reopen(path, O_RDONLY, "open", what);
  struct stat st {};
  ::fstat(fd.get(), &st);
  // Capped by the file's size, so a caller may pass a large count to mean the whole file without a
  // buffer of that size being made.
  std::string bytes(std::min(count, static_cast<std::size_t>(st.st_size)), '\0');
  bytes.resize(platform::read_all_at(fd.get(), 0, bytes, what));
  return bytes;
}

void FakeDisk::write_at(const std::string& path, std::uint64_t offset, std::string_view bytes,
                        const std::string& what) const {
  faults.check(DiskCall::write_at, path, "open " + what);
  // Without O_CREAT, a missing file is a failure here, while append below makes one.
  const platform::UniqueFd fd = reopen(path, O_WRONLY, "open", what);
  platform::write_all_at(fd.get(), offset, bytes, what);
}

void FakeDisk::append(const std::string& path, std::string_view text, const std::string& what) const {
  faults.check(DiskCall::append, path, "append " + what);
  const platform::UniqueFd fd = reopen(path, O_WRONLY | O_APPEND | O_CREAT, "open", what);
  platform::append_whole(fd.get(), text, what);
}

void FakeDisk::put_contents(const std::string& path, const std::string& bytes,
                            const std::string& what) const {
  // Looked up again although replace has checked it, as the folder may have been removed or
  // changed between the two calls.
  check_parent(path, "replace", what);
  const auto it = entries_.find(path);
  if (it != entries_.end() && it->second.folder) platform::throw_errno(EISDIR, "replace " + what);
  // A new file in place of the old: whoever holds the old one open keeps its bytes.
  entries_[path] = Entry{false, memory_file(bytes)};
}

// The memory has no flush to wait for.
std::unique_ptr<platform::NewContents> FakeDisk::replace(const std::string& path, platform::Flush) const {
  platform::check_file_name(path);
  faults.check(DiskCall::replace, path, "create " + path);
  check_parent(path, "create", path);
  return held([this, path](const std::string& bytes) {
    faults.check(DiskCall::commit, path, "replace " + path);
    put_contents(path, bytes, path);
  });
}

void FakeDisk::remove(const std::string& path) const {
  faults.check(DiskCall::remove, path, "remove " + path);
  const auto it = entries_.find(path);
  if (it == entries_.end()) platform::throw_errno(ENOENT, "remove " + path);
  if (it->second.folder) platform::throw_errno(EISDIR, "remove " + path);
  // Closes only the map's own descriptor; a file opened earlier keeps its bytes.
  entries_.erase(it);
}

void FakeDisk::make_dir(const std::string& path) const {
  faults.check(DiskCall::make_dir, path, "make " + path);
  // Makes one level only, unlike put_folder: a missing parent is a failure, and a path already
  // taken by a file or a folder is EEXIST.
  if (entries_.contains(path) || path == "/") platform::throw_errno(EEXIST, "make " + path);
  check_parent(path, "make", path);
  entries_[path] = Entry{true, {}};
}

platform::RecordFile FakeDisk::open_records(const std::string& path) const {
  faults.check(DiskCall::open_records, path, "open " + path);
  platform::UniqueFd fd = reopen(path, O_RDWR | O_CREAT, "open", path);
  // The errno is read once, at opening, so a write fault set afterwards does not reach a record
  // file already open.
  return platform::RecordFile(std::move(fd), path, faults.fault(DiskCall::write_records, path));
}

}  // namespace fakes
