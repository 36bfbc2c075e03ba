// Which host's user key belongs to which player record: the key map beside the player
// file (PLAYERS.KEY beside PLAYERS.DAT), so that a caller whose alias changed on the
// host still finds their wallet. The player file keeps its layout; the map is read only
// under the player file's lock and changed only under its exclusive lock, one whole
// fixed-size entry in place at a time. A key has at most one entry and a record at
// most one; an entry counts only while its record still holds the name it names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/player_record.h"
#include "platform/files/disk.h"
#include "platform/text/user_key.h"

namespace accounts {

using platform::user_key_valid;
using platform::user_key_width;

// The map beside the player file at `account_path`: its extension (or none) made KEY,
// in the case of the player file's name.
std::string user_keys_path(const std::string& account_path);

struct KeyEntry {
  std::string key;
  std::uint64_t record_no = 0;  // counted from 1
  NameField name{};             // the name the record had when the entry was written
};

class UserKeys {
 public:
  // `path` is already resolved. Nothing is opened here, and nothing is created until
  // an entry is written.
  // On `disk`, which must outlive it.
  explicit UserKeys(std::string path, const platform::Disk& disk = platform::real_disk())
      : path_(std::move(path)), disk_(&disk) {}

  std::optional<KeyEntry> find_key(std::string_view key) const;
  std::optional<KeyEntry> find_record(std::uint64_t record_no) const;
  std::vector<KeyEntry> entries() const;

  // The key's record is `record_no` named `name`; any other entry of the key or of the
  // record goes. Creates the map when missing.
  void bind(std::string_view key, std::uint64_t record_no, const NameField& name);
  // A rename of the record by the sysop: its key follows the new name.
  void rename_record(std::uint64_t record_no, const NameField& name);
  // The records were freed: their keys go with them.
  void drop_records(const std::vector<std::uint64_t>& record_nos);

 private:
  struct Slot {
    std::uint64_t at = 0;  // counted from 0
    KeyEntry entry;
  };
  // Every whole entry in the file, the free ones as empty keys; none when it is missing.
  std::vector<Slot> slots() const;
  void write(std::uint64_t at, const KeyEntry& entry, bool create);
  bool exists() const;

  std::string path_;
  const platform::Disk* disk_;
};

}  // namespace accounts
