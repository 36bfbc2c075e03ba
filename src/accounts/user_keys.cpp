// An entry is one line of 103 bytes, so that a sysop can read the map with any pager:
// the key padded with blanks to 64, a blank, the record number in ten digits, a blank,
// the 25-byte name field, CR LF. A line of blanks is a free entry, taken by the next
// key; a partial entry at the end (a write cut short by a full disk) is no entry.
#include "accounts/user_keys.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/files/disk.h"
#include "platform/files/record_file.h"

namespace accounts {
namespace {

constexpr std::size_t key_offset = 0;
constexpr std::size_t record_offset = user_key_width + 1;
constexpr std::size_t record_digits = 10;  // every 32-bit record number
constexpr std::size_t entry_name_offset = record_offset + record_digits + 1;
constexpr std::size_t entry_length = entry_name_offset + name_width + 2;
static_assert(entry_length == 103);

using EntryBytes = std::array<char, entry_length>;

EntryBytes encode(const KeyEntry& entry) {
  EntryBytes bytes;
  bytes.fill(' ');
  std::memcpy(bytes.data() + key_offset, entry.key.data(), std::min(entry.key.size(), user_key_width));
  if (!entry.key.empty()) {
    std::uint64_t n = entry.record_no;
    for (std::size_t i = record_digits; i-- > 0; n /= 10)
      bytes[record_offset + i] = static_cast<char>('0' + n % 10);
    std::memcpy(bytes.data() + entry_name_offset, entry.name.data(), name_width);
  }
  bytes[entry_length - 2] = '\r';
  bytes[entry_length - 1] = '\n';
  return bytes;
}

// An entry whose bytes are not what this file writes is read as free: its key is
// never matched, and the next key written takes its place.
KeyEntry decode(std::span<const char, entry_length> bytes) {
  KeyEntry entry;
  std::string_view key(bytes.data() + key_offset, user_key_width);
  key = key.substr(0, key.find(' '));
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < record_digits; ++i) {
    const char c = bytes[record_offset + i];
    if (c < '0' || c > '9') return {};
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (!user_key_valid(key) || n == 0) return {};
  entry.key = std::string(key);
  entry.record_no = n;
  std::memcpy(entry.name.data(), bytes.data() + entry_name_offset, name_width);
  return entry;
}

}  // namespace

std::string user_keys_path(const std::string& account_path) {
  const std::size_t slash = account_path.find_last_of('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = account_path.find_last_of('.');
  const std::size_t stem_end = dot == std::string::npos || dot <= base ? account_path.size() : dot;
  const std::string_view name = std::string_view(account_path).substr(base);
  const bool lower = std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
                     std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  std::string path = account_path.substr(0, stem_end) + (lower ? ".key" : ".KEY");
  // A player file that is itself named so keeps its map beside it all the same.
  if (path == account_path) path += lower ? ".key" : ".KEY";
  return path;
}

bool UserKeys::exists() const {
  const std::optional<platform::DiskEntry> entry = disk_->stat(path_);
  return entry && !entry->dangling;
}

std::vector<UserKeys::Slot> UserKeys::slots() const {
  std::vector<Slot> found;
  if (!exists()) return found;
  const platform::RecordFile file = disk_->open_records(path_);
  std::vector<char> block(4096 * entry_length);
  std::uint64_t at = 0;
  for (;;) {
    const std::size_t got = file.read_at(at * entry_length, block);
    for (std::size_t i = 0; i + entry_length <= got; i += entry_length, ++at) {
      found.push_back({at, decode(std::span<const char, entry_length>(block.data() + i, entry_length))});
    }
    if (got < block.size()) return found;
  }
}

std::optional<KeyEntry> UserKeys::find_key(std::string_view key) const {
  for (const Slot& slot : slots()) {
    if (!slot.entry.key.empty() && slot.entry.key == key) return slot.entry;
  }
  return std::nullopt;
}

std::optional<KeyEntry> UserKeys::find_record(std::uint64_t record_no) const {
  for (const Slot& slot : slots()) {
    if (!slot.entry.key.empty() && slot.entry.record_no == record_no) return slot.entry;
  }
  return std::nullopt;
}

std::vector<KeyEntry> UserKeys::entries() const {
  std::vector<KeyEntry> kept;
  for (const Slot& slot : slots()) {
    if (!slot.entry.key.empty()) kept.push_back(slot.entry);
  }
  return kept;
}

void UserKeys::write(std::uint64_t at, const KeyEntry& entry, bool create) {
  if (!create && !exists()) return;
  platform::RecordFile file = disk_->open_records(path_);
  file.write_at(at * entry_length, encode(entry));
}

void UserKeys::bind(std::string_view key, std::uint64_t record_no, const NameField& name) {
  const std::vector<Slot> all = slots();
  std::optional<std::uint64_t> into;
  std::optional<std::uint64_t> free;
  std::vector<std::uint64_t> others;
  for (const Slot& slot : all) {
    if (slot.entry.key.empty()) {
      if (!free) free = slot.at;
    } else if (slot.entry.key == key && !into) {
      into = slot.at;
    } else if (slot.entry.key == key || slot.entry.record_no == record_no) {
      others.push_back(slot.at);
    }
  }
  const KeyEntry entry{std::string(key), record_no, name};
  const bool unchanged = into && all[*into].entry.record_no == record_no && all[*into].entry.name == name;
  if (!unchanged) write(into ? *into : free ? *free : all.size(), entry, true);
  for (const std::uint64_t at : others) write(at, {}, false);
}

void UserKeys::rename_record(std::uint64_t record_no, const NameField& name) {
  for (const Slot& slot : slots()) {
    if (!slot.entry.key.empty() && slot.entry.record_no == record_no) {
      KeyEntry renamed = slot.entry;
      renamed.name = name;
      write(slot.at, renamed, false);
    }
  }
}

void UserKeys::drop_records(const std::vector<std::uint64_t>& record_nos) {
  // A purge hands over a slice of many thousand records at once.
  std::vector<std::uint64_t> sorted = record_nos;
  std::sort(sorted.begin(), sorted.end());
  for (const Slot& slot : slots()) {
    if (!slot.entry.key.empty() && std::binary_search(sorted.begin(), sorted.end(), slot.entry.record_no))
      write(slot.at, {}, false);
  }
}

}  // namespace accounts
