// The machine's disk behind the Disk calls, built on the platform's own file routines:
// whole appends, files replaced by a rename, record files with their locks.
#pragma once

#include "platform/files/disk.h"

namespace platform {

class RealDisk final : public Disk {
 public:
  std::optional<DiskEntry> stat(const std::string& path) const override;
  std::vector<std::string> list(const std::string& dir) const override;
  TextReader open_text(const std::string& path, const std::string& what) const override;
  std::string read(const std::string& path, std::size_t count, const std::string& what) const override;
  void write_at(const std::string& path, std::uint64_t offset, std::string_view bytes,
                const std::string& what) const override;
  void append(const std::string& path, std::string_view text, const std::string& what) const override;
  std::unique_ptr<NewContents> replace(const std::string& path, Flush flush = Flush::to_disk) const override;
  void remove(const std::string& path) const override;
  void make_dir(const std::string& path) const override;
  RecordFile open_records(const std::string& path) const override;
};

}  // namespace platform
