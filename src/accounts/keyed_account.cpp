// The visit of a caller the host knows by a stable user key. The key finds the record
// before the name does, so a caller renamed on the host keeps their wallet; the name
// follows the host's only where it is in no other record, and a record that is another
// key's is never played under this one. Map and records change under one exclusive lock.
#include <cstring>
#include <vector>

#include "accounts/account_file.h"
#include "accounts/user_keys.h"

namespace accounts {
namespace {

std::uint64_t offset_of(std::uint64_t record_no) {
  return (record_no - 1) * record_length;
}

// Whether a record of the file holds `name`; the file's lock is held.
bool name_in_file(const platform::RecordFile& file, const NameField& name) {
  std::vector<char> block(4096 * record_length);
  for (std::uint64_t offset = 0;; offset += block.size()) {
    const std::size_t got = file.read_at(offset, block);
    for (std::size_t i = 0; i + record_length <= got; i += record_length) {
      if (std::memcmp(block.data() + i, name.data(), name_width) == 0) return true;
    }
    if (got < block.size()) return false;
  }
}

std::string key_of(const NameField& name) {
  const std::string_view text(name.data(), name.size());
  return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}

}  // namespace

KeyedOpen AccountFile::open_keyed_account(const std::string& user_key, const std::string& player_key,
                                          const std::string& today_text) {
  UserKeys keys(user_keys_path(file_.path()), *disk_);
  const NameField wanted = name_field(player_key);
  {
    const platform::FileLock lock = file_.lock(platform::LockKind::exclusive, lock_wait_);
    const std::optional<KeyEntry> entry = keys.find_key(user_key);
    RecordBytes bytes;
    // An entry whose record no longer holds its name is left over from a program that
    // freed or renamed the record without the map: the name decides, as without a key.
    // A free record is nobody's, whatever an entry says.
    if (entry && !marks_free(entry->name) &&
        file_.read_at(offset_of(entry->record_no), bytes) == record_length &&
        std::memcmp(bytes.data(), entry->name.data(), name_width) == 0) {
      if (!sit_at(entry->record_no)) return KeyedOpen::at_table;
      user_key_ = user_key;
      record_ = decode_record(bytes);
      player_record_no_ = static_cast<std::uint32_t>(entry->record_no);
      if (record_.player_name != wanted && !name_in_file(file_, wanted)) {
        record_.player_name = wanted;
        file_.write_at(offset_of(entry->record_no), encode_record(record_));
        // No search ranked this name, so the save must not merge into a ranking.
        ranked_.reset();
        keys.bind(user_key, entry->record_no, wanted);
      }
      player_key_ = key_of(record_.player_name);
      remember_start();
      return KeyedOpen::seated;
    }
  }
  if (!open_account(player_key, today_text)) return KeyedOpen::at_table;
  const platform::FileLock lock = file_.lock(platform::LockKind::exclusive, lock_wait_);
  const std::optional<KeyEntry> owner = keys.find_record(player_record_no_);
  if (owner && owner->key != user_key && owner->name == record_.player_name) {
    // The host gave this name to a new user while the record's own user, known by
    // another key, has not been back since: their wallet stays theirs.
    seat_.release();
    player_record_no_ = 0;
    ranked_.reset();
    return KeyedOpen::another_players;
  }
  user_key_ = user_key;
  keys.bind(user_key, player_record_no_, record_.player_name);
  return KeyedOpen::seated;
}

void AccountFile::keep_user_key() {
  UserKeys(user_keys_path(file_.path()), *disk_).bind(user_key_, player_record_no_, record_.player_name);
}

}  // namespace accounts
