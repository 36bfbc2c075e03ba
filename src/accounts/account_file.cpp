// Finding, creating and saving records, and the scan behind the high rollers list.
// The file is read in large blocks through one fixed buffer, so a search costs a
// few hundred reads on a file of a million players and memory stays the same. A
// partial record at the end of a file is not a record; a new one starts at the
// first whole-record boundary after the last whole record, over that tail.
#include "accounts/account_file.h"

#include <cassert>
#include <cstring>
#include <limits>
#include <vector>

#include "accounts/high_rollers.h"
#include "platform/files/atomic_file.h"
#include "platform/os/failure.h"

namespace accounts {
namespace {

// About 180 KiB: large enough that reading is bound by the disk, not by calls.
constexpr std::size_t records_per_block = 4096;

std::uint64_t record_offset(std::uint64_t record_no) {
  return (record_no - 1) * record_length;
}

// Calls visit(record_no, bytes) for the whole records in file order until it returns
// false, reading each block with read_block(offset, buffer). Returns the number of
// whole records in the file when the scan ran to the end.
template <typename ReadBlock, typename Visit>
std::uint64_t scan_records(ReadBlock read_block, Visit visit) {
  std::vector<char> block(records_per_block * record_length);
  std::uint64_t record_no = 0;
  for (;;) {
    const std::size_t got = read_block(record_no * record_length, std::span<char>(block));
    const std::size_t whole = got / record_length;
    for (std::size_t i = 0; i < whole; ++i) {
      ++record_no;
      const std::span<const char, record_length> bytes(block.data() + i * record_length, record_length);
      if (!visit(record_no, bytes)) return record_no;
    }
    if (got < block.size()) return record_no;
  }
}

std::array<char, reserved_width> blank_reserved() {
  std::array<char, reserved_width> reserved;
  reserved.fill(' ');
  return reserved;
}

}  // namespace

AccountFile::AccountFile(const std::string& path, bool network_mode, platform::LockWait lock_wait)
    : file_(path), network_mode_(network_mode), lock_wait_(lock_wait) {}

AccountFile::~AccountFile() = default;

void AccountFile::open_account(const std::string& player_key, const std::string& today_text) {
  assert(is_open());
  player_key_ = player_key;
  // A key longer than the field is stored cut, so it is matched cut as well;
  // otherwise its player would start afresh on every visit.
  const NameField wanted = name_field(player_key);

  const platform::FileLock lock = file_.lock(platform::LockKind::exclusive, lock_wait_);
  std::uint64_t found = 0;
  std::uint64_t free_record = 0;  // the last free record wins, as it always has
  const auto read_block = [this](std::uint64_t offset, std::span<char> into) {
    return file_.read_at(offset, into);
  };
  const std::uint64_t whole_records =
      scan_records(read_block, [&](std::uint64_t record_no, std::span<const char, record_length> bytes) {
        const std::span<const char, name_width> name = bytes.first<name_width>();
        if (std::memcmp(name.data(), wanted.data(), name_width) == 0) {
          found = record_no;
          record_ = decode_record(bytes);
          return false;
        }
        if (marks_free(name)) free_record = record_no;
        return true;
      });
  if (found != 0) {
    player_record_no_ = static_cast<std::uint32_t>(found);
    return;
  }

  const std::uint64_t record_no = free_record != 0 ? free_record : whole_records + 1;
  if (record_no > std::numeric_limits<std::uint32_t>::max()) {
    throw platform::RuntimeFailure(platform::failure_disk_full, file_.path() + ": no record number left");
  }
  record_ = PlayerRecord{wanted, new_player_stake, date_field(today_text), blank_reserved()};
  const RecordBytes bytes = encode_record(record_);
  file_.write_at(record_offset(record_no), bytes);
  player_record_no_ = static_cast<std::uint32_t>(record_no);
}

void AccountFile::save_account(float wallet, const std::string& today_text) {
  assert(is_open() && player_record_no_ != 0);
  record_.player_name = name_field(player_key_);
  record_.player_wallet = wallet;
  record_.save_date = date_field(today_text);
  record_.reserved = blank_reserved();
  const RecordBytes bytes = encode_record(record_);
  const platform::FileLock lock = file_.lock(platform::LockKind::exclusive, lock_wait_);
  file_.write_at(record_offset(player_record_no_), bytes);
}

void AccountFile::update_high_rollers(const std::string& hicard_path,
                                      const std::function<void()>& show_empty_line) {
  assert(is_open());
  HighRollers ranking;
  // Each block is read under a shared lock, so no record is seen half written, but
  // the lock is let go between blocks: many nodes rebuilding at once would otherwise
  // keep a node that wants to create or save a record waiting past its limit.
  const auto read_block = [this](std::uint64_t offset, std::span<char> into) {
    const platform::FileLock lock = file_.lock(platform::LockKind::shared, lock_wait_);
    return file_.read_at(offset, into);
  };
  scan_records(read_block, [&](std::uint64_t, std::span<const char, record_length> bytes) {
    ranking.consider(decode_wallet(bytes), bytes.first<name_width>());
    return true;
  });
  platform::AtomicFile out(hicard_path);
  out.write(hicard_head());
  show_empty_line();
  out.write(hicard_body(ranking));
  out.commit();
}

void AccountFile::close() {
  file_.close();
}

}  // namespace accounts
