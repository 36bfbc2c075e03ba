// Finding, creating and saving records, and the scan behind the high rollers list.
// The file is read in large blocks through one page-aligned buffer, so a search
// costs a few hundred reads on a file of a million players and memory stays the
// same. Searches run under shared locks, so nodes read side by side; only the claim
// of a new record and a save take the exclusive lock. A partial record at the end
// of a file is not a record; a new one starts at the first whole-record boundary
// after the last whole record, over that tail. A visit reads the file once: the
// search ranks the wallets as it goes, and the save merges its own record into that
// ranking when the file's stamp shows that nothing else was written since.
#include "accounts/account_file.h"

#include <cassert>
#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>

#include "accounts/high_rollers.h"
#include "accounts/seat.h"
#include "accounts/top_wallets.h"
#include "platform/os/failure.h"

namespace accounts {
namespace {

// 45 pages: the kernel copies a block page by page into page-aligned memory, and
// every block starts on a page boundary of the file as well. About 180 KiB: large
// enough that reading is bound by the disk, not by calls. A mapping would save the
// copy but not the page faults, and a file that another program shortens under it
// would kill the door, as would a network file system that drops its pages.
constexpr std::size_t records_per_block = 4096;
constexpr std::size_t block_bytes = records_per_block * record_length;
constexpr std::align_val_t page_alignment{4096};

struct AlignedFree {
  void operator()(char* p) const { ::operator delete[](p, page_alignment); }
};
using Block = std::unique_ptr<char[], AlignedFree>;

Block new_block() {
  return Block(static_cast<char*>(::operator new[](block_bytes, page_alignment)));
}

std::uint64_t record_offset(std::uint64_t record_no) {
  return (record_no - 1) * record_length;
}

// Calls visit(first_no, records, count) for each block of whole records after the
// first `skip`, in file order, where first_no is the number of the block's first
// record; visit returns how many records it took, fewer than count to stop there.
// Each block is read with read_block(offset, buffer). Returns the number of the last
// record taken: the whole records in the file when the scan ran to the end.
template <typename ReadBlock, typename Visit>
std::uint64_t scan_blocks(ReadBlock read_block, std::uint64_t skip, Visit visit) {
  const Block block = new_block();
  std::uint64_t record_no = skip;
  for (;;) {
    const std::size_t got = read_block(record_no * record_length, std::span<char>(block.get(), block_bytes));
    const std::size_t whole = got / record_length;
    const std::size_t taken = visit(record_no + 1, static_cast<const char*>(block.get()), whole);
    record_no += taken;
    if (taken < whole || got < block_bytes) return record_no;
  }
}

std::span<const char, record_length> record_in(const char* records, std::size_t i) {
  return std::span<const char, record_length>(records + i * record_length, record_length);
}

// What one pass over the file learnt about a key.
struct Search {
  std::uint64_t found = 0;        // the record holding the key
  std::uint64_t free_record = 0;  // the last free record before the end or the match
  std::uint64_t end = 0;          // whole records in the file, when no match stopped it
  PlayerRecord record;            // the found record
};

// The first of `count` records whose name is `wanted`, or count. Names are told
// apart by their first eight bytes nearly always, so the whole compare is rare.
std::size_t find_name(const char* records, std::size_t count, const NameField& wanted) {
  std::uint64_t head = 0;
  std::memcpy(&head, wanted.data(), sizeof head);
  for (std::size_t i = 0; i < count; ++i) {
    const char* const name = records + i * record_length;
    std::uint64_t other = 0;
    std::memcpy(&other, name, sizeof other);
    if (other == head && std::memcmp(name, wanted.data(), name_width) == 0) return i;
  }
  return count;
}

// The last of `count` records whose name marks it free, counted from 1; 0 for none.
// One search for the mark runs over the whole run of records: marks are rare.
std::size_t last_free(const char* records, std::size_t count) {
  std::size_t last = 0;
  const char* const end = records + count * record_length;
  for (const char* p = records; p < end;) {
    p = static_cast<const char*>(std::memchr(p, '%', static_cast<std::size_t>(end - p)));
    if (p == nullptr) break;
    const auto at = static_cast<std::size_t>(p - records);
    if (at % record_length < name_width) last = at / record_length + 1;
    p = records + (at / record_length + 1) * record_length;  // the rest of that record
  }
  return last;
}

template <typename ReadBlock>
Search search(ReadBlock read_block, std::uint64_t skip, const NameField& wanted) {
  Search s;
  s.end = scan_blocks(read_block, skip, [&](std::uint64_t first_no, const char* records, std::size_t count) {
    const std::size_t match = find_name(records, count, wanted);
    if (const std::size_t free = last_free(records, match); free != 0) s.free_record = first_no + free - 1;
    if (match == count) return count;
    s.found = first_no + match;
    s.record = decode_record(record_in(records, match));
    return match + 1;
  });
  return s;
}

// The whole file's search and ranking in one pass: the name is looked for until it is
// found, the free marks until then, and every record is ranked.
template <typename ReadBlock>
Search search_and_rank(ReadBlock read_block, const NameField& wanted, TopWallets& top) {
  Search s;
  s.end = scan_blocks(read_block, 0, [&](std::uint64_t first_no, const char* records, std::size_t count) {
    if (s.found == 0) {
      const std::size_t match = find_name(records, count, wanted);
      if (const std::size_t free = last_free(records, match); free != 0) s.free_record = first_no + free - 1;
      if (match != count) {
        s.found = first_no + match;
        s.record = decode_record(record_in(records, match));
      }
    }
    float floor = top.floor();
    for (std::size_t i = 0; i < count; ++i) {
      if (!(floor < decode_wallet(record_in(records, i)))) continue;
      top.consider(first_no + i, record_in(records, i));
      floor = top.floor();
    }
    return count;
  });
  return s;
}

// Blocks read under the shared lock, held for a run of blocks: each lock and unlock
// is a trip through the kernel's list of the file's locks, which many nodes reading
// at once would queue on. A node that must write waits for the run of each reader
// that holds the lock; a run is cut short by time, so on a slow disk too that wait
// stays a small part of the limit the writer waits for.
class GroupedReads {
 public:
  GroupedReads(const platform::RecordFile& file, platform::LockWait wait,
               const std::function<void()>& at_hold)
      : file_(file), wait_(wait), hold_(wait.limit / 50), at_hold_(at_hold) {}

  std::size_t operator()(std::uint64_t offset, std::span<char> into) {
    if (!lock_.held() || blocks_ == blocks_per_lock || std::chrono::steady_clock::now() >= until_) relock();
    ++blocks_;
    return file_.read_at(offset, into);
  }

  // While the last run is held: the stamp the file had when the first run began, when
  // it vouches that nothing was written in between; the scan then saw one state of it.
  std::optional<platform::FileStamp> unchanged_stamp() const {
    if (!first_stamp_ || !lock_.held() || file_.stamp() != *first_stamp_) return std::nullopt;
    return first_stamp_;
  }

  void release() { lock_.release(); }

 private:
  // About 11 MiB: a few dozen locks for a file of a million players.
  static constexpr std::size_t blocks_per_lock = 64;

  void relock() {
    lock_.release();
    lock_ = file_.lock(platform::LockKind::shared, wait_);
    if (!began_) first_stamp_ = file_.vouching_stamp();
    began_ = true;
    blocks_ = 0;
    until_ = std::chrono::steady_clock::now() + hold_;
    if (at_hold_) at_hold_();
  }

  const platform::RecordFile& file_;
  platform::LockWait wait_;
  std::chrono::milliseconds hold_;
  const std::function<void()>& at_hold_;
  platform::FileLock lock_;
  std::size_t blocks_ = 0;
  bool began_ = false;
  std::chrono::steady_clock::time_point until_{};
  std::optional<platform::FileStamp> first_stamp_;
};

std::array<char, reserved_width> blank_reserved() {
  std::array<char, reserved_width> reserved;
  reserved.fill(' ');
  return reserved;
}

// A search of the whole file by a node that holds the lock.
Search search_held(const platform::RecordFile& file, const NameField& name) {
  return search([&](std::uint64_t offset, std::span<char> into) { return file.read_at(offset, into); }, 0,
                name);
}

// The record a new player takes after `search` found no record of theirs.
std::uint64_t record_to_claim(const platform::RecordFile& file, const Search& search) {
  // A free record that a visit still sits at was freed behind that visit's back (a
  // program that does not honour seats): its player's save would look for it there.
  std::uint64_t record_no = search.end + 1;
  if (search.free_record != 0 && !seat_taken(file, search.free_record)) record_no = search.free_record;
  if (record_no > std::numeric_limits<std::uint32_t>::max()) {
    throw platform::RuntimeFailure(platform::failure_disk_full, file.path() + ": no record number left");
  }
  return record_no;
}

}  // namespace

AccountFile::AccountFile(const platform::Disk& disk, const std::string& path, bool network_mode,
                         platform::LockWait lock_wait)
    : disk_(&disk), file_(disk.open_records(path)), network_mode_(network_mode), lock_wait_(lock_wait) {}

AccountFile::~AccountFile() = default;

bool AccountFile::open_account(const std::string& player_key, const std::string& today_text) {
  assert(is_open());
  player_key_ = player_key;
  // A key longer than the field is stored cut, so it is matched cut as well;
  // otherwise its player would start afresh on every visit.
  const NameField wanted = name_field(player_key);

  // Read under shared locks, so no record is seen half written; the search goes on to
  // the end of the file after a match, as the high rollers list needs every record.
  TopWallets top;
  GroupedReads reads(file_, lock_wait_, at_each_hold_);
  const Search s = search_and_rank(std::ref(reads), wanted, top);
  const std::optional<platform::FileStamp> seen = reads.unchanged_stamp();
  reads.release();
  if (between_search_and_claim_) between_search_and_claim_();
  if (s.found != 0) {
    // The sysop's tool frees a record only under the exclusive lock, so under the
    // shared one a record that still holds the name keeps it until the seat is taken.
    const platform::FileLock lock = file_.lock(platform::LockKind::shared, lock_wait_);
    RecordBytes bytes;
    if (file_.read_at(record_offset(s.found), bytes) == record_length &&
        std::memcmp(bytes.data(), wanted.data(), name_width) == 0) {
      if (!sit_at(s.found)) return false;
      record_ = decode_record(bytes);
      player_record_no_ = static_cast<std::uint32_t>(s.found);
      remember_start();
      if (seen) ranked_ = RankedAt{top, *seen};
      return true;
    }
  }
  // Everything the search saw may have changed since: other nodes claim records and
  // the sysop's tool frees them anywhere in the file. Only a search under the lock
  // that the claim is made under can tell that the name is in no record, unless the
  // file's stamp shows that nothing was written since the search.
  const platform::FileLock lock = file_.lock(platform::LockKind::exclusive, lock_wait_);
  const Search held = s.found == 0 && seen && file_.stamp() == *seen ? s : search_held(file_, wanted);
  if (held.found != 0) {
    if (!sit_at(held.found)) return false;
    record_ = held.record;
    player_record_no_ = static_cast<std::uint32_t>(held.found);
    remember_start();
    return true;
  }
  const std::uint64_t record_no = record_to_claim(file_, held);
  if (!sit_at(record_no)) {
    throw platform::RuntimeFailure(platform::failure_permission,
                                   file_.path() + ": a visit sits at a record past the end of the file");
  }
  create_record(wanted, record_no, today_text);
  return true;
}

bool AccountFile::sit_at(std::uint64_t record_no) {
  std::optional<platform::FileLock> seat = take_seat(file_, record_no);
  if (!seat) return false;
  seat_ = std::move(*seat);
  return true;
}

void AccountFile::create_record(const NameField& name, std::uint64_t record_no,
                                const std::string& today_text) {
  record_ = PlayerRecord{name, start_wallet_, date_field(today_text), blank_reserved()};
  const RecordBytes bytes = encode_record(record_);
  file_.write_at(record_offset(record_no), bytes);
  player_record_no_ = static_cast<std::uint32_t>(record_no);
  remember_start();
}

void AccountFile::remember_start() {
  wallet_at_start_ = wallet();
}

float AccountFile::save_account(float wallet, const std::string& today_text) {
  assert(is_open() && player_record_no_ != 0);
  const NameField name = name_field(player_key_);
  const platform::FileLock lock = file_.lock(platform::LockKind::exclusive, lock_wait_);
  // Nothing written since the search: its ranking is still the file's, but for this save.
  bool merge = ranked_ && file_.stamp() == ranked_->stamp;
  std::optional<float> held_wallet;
  RecordBytes held;
  if (file_.read_at(record_offset(player_record_no_), held) == record_length &&
      std::memcmp(held.data(), name.data(), name_width) == 0) {
    held_wallet = counted_wallet(decode_wallet(held));
  } else {
    // The record was freed or taken behind the seat: by a program that does not honour
    // it, or over a network file system that does not pass locks on. Another player's
    // record is never written over; the wallet goes where the name is now, or to a
    // record of its own.
    const std::uint32_t was = player_record_no_;
    // The ranking knew the record where it was.
    merge = false;
    const Search s = search_held(file_, name);
    if (s.found != 0) {
      player_record_no_ = static_cast<std::uint32_t>(s.found);
      held_wallet = counted_wallet(s.record.player_wallet);
      record_ = s.record;
    } else {
      player_record_no_ = static_cast<std::uint32_t>(record_to_claim(file_, s));
    }
    // Where another visit of the player sits, this one lets it be: it leaves now.
    if (player_record_no_ != was) sit_at(player_record_no_);
  }
  // The sysop's tool may have changed the wallet since this visit began: this visit's
  // winnings or losses go onto what the record holds now. Unchanged, that is exactly
  // `wallet`.
  float saved = wallet;
  // A record nobody changed meanwhile takes `wallet` as it is: the sum would lose a
  // small wallet beside a huge one it began with.
  if (held_wallet && *held_wallet != wallet_at_start_) {
    const double change = static_cast<double>(wallet) - static_cast<double>(wallet_at_start_);
    saved = static_cast<float>(static_cast<double>(*held_wallet) + change);
  }
  // A wallet below 0 would leave the player out of cash on every visit, with a wallet
  // the sysop's tool refuses to set.
  if (!(saved >= 0)) saved = 0;
  record_.player_name = name;
  record_.player_wallet = saved;
  record_.save_date = date_field(today_text);
  record_.reserved = blank_reserved();
  file_.write_at(record_offset(player_record_no_), encode_record(record_));
  wallet_at_start_ = wallet;
  if (!user_key_.empty()) keep_user_key();
  merged_.reset();
  if (merge) {
    ranked_->top.changed(player_record_no_, saved, record_.player_name);
    merged_ = ranked_->top.high_rollers();
  }
  // Its own write moves the stamp within this tick, so the ranking cannot vouch again.
  ranked_.reset();
  return saved;
}

void AccountFile::update_high_rollers(const std::string& hicard_path,
                                      const std::function<void()>& show_empty_line) {
  assert(is_open());
  if (merged_) {
    write_high_rollers(hicard_path, show_empty_line, *merged_);
    merged_.reset();
    return;
  }
  HighRollers ranking;
  GroupedReads reads(file_, lock_wait_, at_each_hold_);
  scan_blocks(std::ref(reads), 0, [&](std::uint64_t, const char* records, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::span<const char, record_length> bytes = record_in(records, i);
      const float wallet = decode_wallet(bytes);
      // Most records of a large file rank below the tenth place: only they are skipped here.
      if (ranking.entries().back().roller_wallet < wallet)
        ranking.consider(wallet, bytes.first<name_width>());
    }
    return count;
  });
  reads.release();
  write_high_rollers(hicard_path, show_empty_line, ranking);
}

void AccountFile::write_high_rollers(const std::string& hicard_path,
                                     const std::function<void()>& show_empty_line,
                                     const HighRollers& ranking) {
  const std::unique_ptr<platform::NewContents> out = disk_->replace(hicard_path);
  out->write(hicard_head());
  show_empty_line();
  out->write(hicard_body(ranking));
  out->commit();
}

void AccountFile::close() {
  seat_.release();
  file_.close();
}

}  // namespace accounts
