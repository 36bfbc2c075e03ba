// Disks for tests: one in memory, and the machine's own with faults laid on it. On
// either, any call on any path can be made to fail with a chosen errno, as a full
// disk, a file another user owns or a folder where a file should be would make it.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/files/disk.h"
#include "platform/files/real_disk.h"
#include "platform/os/unique_fd.h"

namespace fakes {

// Which call fails on which path, and with which errno.
class DiskFaults {
 public:
  // Every later `call` on `path` (as the disk is given it) fails with `err`.
  void fail(platform::DiskCall call, const std::string& path, int err);
  // The errno `call` on `path` fails with, or 0.
  int fault(platform::DiskCall call, const std::string& path) const;
  // Throws the failure `call` on `path` is set to meet; `what` words it.
  void check(platform::DiskCall call, const std::string& path, const std::string& what) const;

 private:
  std::vector<std::tuple<platform::DiskCall, std::string, int>> faults_;
};

// The machine's disk, but for the faults set.
class FaultyDisk final : public platform::Disk {
 public:
  DiskFaults faults;

  std::optional<platform::DiskEntry> stat(const std::string& path) const override;
  std::vector<std::string> list(const std::string& dir) const override;
  platform::TextReader open_text(const std::string& path, const std::string& what) const override;
  std::string read(const std::string& path, std::size_t count, const std::string& what) const override;
  void write_at(const std::string& path, std::uint64_t offset, std::string_view bytes,
                const std::string& what) const override;
  void append(const std::string& path, std::string_view text, const std::string& what) const override;
  std::unique_ptr<platform::NewContents> replace(
      const std::string& path, platform::Flush flush = platform::Flush::to_disk) const override;
  void remove(const std::string& path) const override;
  void make_dir(const std::string& path) const override;
  platform::RecordFile open_records(const std::string& path) const override;

 private:
  platform::RealDisk real_;
};

// Files and folders in memory under "/", which is always there. A file's bytes live
// in an anonymous memory file, so record files opened on it take the kernel's locks
// as on a disk: two openings of one path are two open file descriptions.
class FakeDisk final : public platform::Disk {
 public:
  DiskFaults faults;

  // Puts a file in place, with the folders above it.
  void put(const std::string& path, const std::string& bytes);
  void put_folder(const std::string& path);
  // The bytes of the file at `path`, or empty when there is none.
  std::string contents(const std::string& path) const;
  bool exists(const std::string& path) const { return entries_.contains(path); }

  std::optional<platform::DiskEntry> stat(const std::string& path) const override;
  std::vector<std::string> list(const std::string& dir) const override;
  platform::TextReader open_text(const std::string& path, const std::string& what) const override;
  std::string read(const std::string& path, std::size_t count, const std::string& what) const override;
  void write_at(const std::string& path, std::uint64_t offset, std::string_view bytes,
                const std::string& what) const override;
  void append(const std::string& path, std::string_view text, const std::string& what) const override;
  std::unique_ptr<platform::NewContents> replace(
      const std::string& path, platform::Flush flush = platform::Flush::to_disk) const override;
  void remove(const std::string& path) const override;
  void make_dir(const std::string& path) const override;
  platform::RecordFile open_records(const std::string& path) const override;

  // Used by the new contents at their commit.
  void put_contents(const std::string& path, const std::string& bytes, const std::string& what) const;

 private:
  struct Entry {
    bool folder = false;
    platform::UniqueFd bytes;  // none for a folder
  };
  // The file at `path`, opened again with `flags`; failures as the disk would give them.
  platform::UniqueFd reopen(const std::string& path, int flags, const std::string& verb,
                            const std::string& what) const;
  // Throws ENOENT or ENOTDIR unless the folder above `path` is there.
  void check_parent(const std::string& path, const std::string& verb, const std::string& what) const;
  // Calls are const as on the machine's disk, whose state is not the object's.
  mutable std::map<std::string, Entry> entries_;
};

}  // namespace fakes
