// A change runs under the exclusive lock from the search to the write, so a node
// never creates or saves a record between the two; the high rollers screen is
// rebuilt afterwards through the door's own rebuild, with the lock let go.
#include "accounts/player_admin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <limits>
#include <span>
#include <tuple>

#include "accounts/account_file.h"
#include "accounts/player_key.h"
#include "accounts/seat.h"
#include "accounts/user_keys.h"
#include "platform/files/file_name.h"
#include "platform/os/failure.h"

namespace accounts {
namespace {

constexpr std::size_t records_per_block = 4096;

// Calls visit(record_no, bytes) for every whole record, in file order.
template <typename Visit>
void each_record(const platform::RecordFile& file, Visit visit) {
  std::vector<char> block(records_per_block * record_length);
  std::uint64_t record_no = 0;
  for (;;) {
    const std::size_t got = file.read_at(record_no * record_length, block);
    for (std::size_t i = 0; i < got / record_length; ++i) {
      ++record_no;
      visit(record_no, std::span<const char, record_length>(block.data() + i * record_length, record_length));
    }
    if (got < block.size()) return;
  }
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t skip_digits(std::string_view text, std::size_t at) {
  while (at < text.size() && is_digit(text[at])) ++at;
  return at;
}

// Up to half a step past the largest single, a number rounds to it: the shortest
// text of that wallet, as a listing prints it (3.4028235e38), lies above it.
constexpr double rounds_past_largest = 0x1.ffffffp+127;
static_assert(rounds_past_largest > static_cast<double>(std::numeric_limits<float>::max()));

// The record as the door leaves a free one: the "%" mark in the name, and no money,
// so the high rollers screen (which ranks free records too) no longer lists it.
PlayerRecord freed(PlayerRecord record) {
  record.player_name = name_field("%");
  record.player_wallet = 0;
  return record;
}

bool before(const platform::Date& a, const platform::Date& b) {
  return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

std::string trim_blanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The key the door builds for a caller record a host filled with `name`: the first
// name field holds its first word and the full name field the name, each cut to fit.
std::string door_key(std::string_view name) {
  std::string full(name.substr(0, full_name_field_width));
  const std::string first = full.substr(0, std::min(full.find(' '), first_name_field_width));
  full.resize(full_name_field_width, ' ');
  return caller_key(first, full);
}

}  // namespace

std::optional<float> wallet_amount(std::string_view text) {
  // The whole text must be the number: digits, an optional fraction, an optional exponent.
  std::size_t at = skip_digits(text, 0);
  std::size_t digits = at;
  if (at < text.size() && text[at] == '.') {
    const std::size_t end = skip_digits(text, at + 1);
    digits += end - at - 1;
    at = end;
  }
  if (digits == 0) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exp = at + 1;
    if (exp < text.size() && (text[exp] == '+' || text[exp] == '-')) ++exp;
    const std::size_t end = skip_digits(text, exp);
    if (end == exp) return std::nullopt;
    at = end;
  }
  if (at != text.size()) return std::nullopt;
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  if (!(value < rounds_past_largest)) return std::nullopt;
  return static_cast<float>(value);
}

std::optional<double> signed_amount(std::string_view text) {
  double sign = 1;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    sign = text.front() == '-' ? -1 : 1;
    text.remove_prefix(1);
  }
  const std::optional<float> amount = wallet_amount(text);
  if (!amount) return std::nullopt;
  return sign * static_cast<double>(*amount);
}

std::optional<float> given_wallet(float stored, double amount) {
  const double sum = static_cast<double>(counted_wallet(stored)) + amount;
  if (!(sum > 0)) return 0.0f;
  if (!(sum < rounds_past_largest)) return std::nullopt;
  return static_cast<float>(sum);
}

std::optional<platform::Date> date_value(std::string_view text) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return std::nullopt;
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (!is_digit(text[i])) return std::nullopt;
  }
  const auto number = [&](std::size_t from, std::size_t width) {
    int n = 0;
    for (std::size_t i = from; i < from + width; ++i) n = n * 10 + (text[i] - '0');
    return n;
  };
  const platform::Date date{number(0, 2), number(3, 2), number(6, 4)};
  if (date.month < 1 || date.month > 12 || date.day < 1) return std::nullopt;
  static constexpr int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
  const int days = month_days[date.month - 1] + (date.month == 2 && leap ? 1 : 0);
  if (date.day > days) return std::nullopt;
  return date;
}

std::vector<std::string> keys_for_name(std::string_view typed) {
  const std::string name = trim_blanks(typed);
  if (name.empty()) return {};
  std::string unmarked = name;
  std::erase(unmarked, '%');
  std::vector<std::string> keys;
  const auto add = [&](const std::string& spelling) {
    const std::string key = door_key(spelling);
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  };
  // The door drops a "%" from the names the record holds, and the bridge drops it
  // before it fills them, which matters where the first word is cut.
  for (const std::string& spelling : {name, trim_blanks(unmarked)}) {
    std::string capitals = spelling;
    for (char& c : capitals) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    add(spelling);
    add(capitals);
  }
  return keys;
}

std::string shown_name(const NameField& name) {
  std::string_view text(name.data(), name.size());
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1));
}

std::string at_the_table_text(const std::vector<std::string>& players,
                              const std::function<std::string(const std::string&)>& shown) {
  std::string text;
  for (std::size_t i = 0; i < players.size(); ++i) {
    if (i != 0) text += i + 1 == players.size() ? " and " : ", ";
    text += shown(players[i]);
  }
  return text + (players.size() == 1 ? " is" : " are") + " at the table";
}

AtTheTable::AtTheTable(std::vector<std::string> players)
    : AdminRefusal(at_the_table_text(players, [](const std::string& name) { return name; })),
      players_(std::move(players)) {}

PlayerAdmin::PlayerAdmin(const platform::Disk& disk, const std::string& account_path, std::string hicard_path,
                         platform::LockWait wait)
    : disk_(&disk), hicard_path_(std::move(hicard_path)), wait_(wait) {
  const std::optional<platform::DiskEntry> entry = disk.stat(account_path);
  if (!entry || !entry->regular) {
    throw AdminRefusal("no player file at " + account_path);
  }
  try {
    file_ = disk.open_records(account_path);
  } catch (const platform::RuntimeFailure& failure) {
    // Even a listing opens the file as the door does, for reading and writing.
    if (failure.code() != platform::failure_permission) throw;
    throw AdminRefusal(
        std::string(failure.what()) +
        ": the player file must be readable and writable by this user; run as the door's user");
  }
}

platform::FileLock PlayerAdmin::lock(platform::LockKind kind) const {
  try {
    return file_.lock(kind, wait_);
  } catch (const platform::RuntimeFailure& failure) {
    if (failure.code() != platform::failure_permission) throw;
    const auto ms = wait_.limit.count();
    const std::string waited = ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
    throw AdminRefusal(file_.path() + " is busy: a node held its lock for all of " + waited + "; try again");
  }
}

std::vector<PlayerEntry> PlayerAdmin::players() const {
  std::vector<PlayerEntry> found;
  each_player([&](const PlayerEntry& entry) { found.push_back(entry); });
  return found;
}

void PlayerAdmin::each_player(const std::function<void(const PlayerEntry&)>& visit) const {
  // Richest first needs every wallet before the first line: only the wallet and the
  // record number are kept, 8 bytes a player, and each record is read again when its
  // turn comes.
  struct Ranked {
    float wallet;
    std::uint32_t record_no;
  };
  static_assert(sizeof(Ranked) == 8);
  std::vector<Ranked> order;
  order.reserve(static_cast<std::size_t>(file_.stamp().size / record_length));
  in_slices(platform::LockKind::shared,
            [&](std::uint64_t record_no, std::span<const char, record_length> bytes) {
              if (marks_free(bytes.first<name_width>())) return;
              order.push_back({counted_wallet(decode_wallet(bytes)), static_cast<std::uint32_t>(record_no)});
            });
  std::sort(order.begin(), order.end(), [](const Ranked& a, const Ranked& b) {
    return a.wallet > b.wallet || (a.wallet == b.wallet && a.record_no < b.record_no);
  });
  // A slice of records read under one lock, then handed on with the lock let go: a
  // reader that stops reading the output holds no node up.
  std::vector<PlayerEntry> slice;
  for (std::size_t next = 0; next < order.size();) {
    if (next != 0 && between_slices_) between_slices_();
    slice.clear();
    {
      const platform::FileLock held = lock(platform::LockKind::shared);
      for (std::size_t taken = 0; next < order.size() && taken < std::min<std::size_t>(slice_records_, 4096);
           ++next, ++taken) {
        RecordBytes bytes;
        const std::uint64_t record_no = order[next].record_no;
        // A record freed since the wallets were read holds no player now.
        if (file_.read_at((record_no - 1) * record_length, bytes) != record_length ||
            marks_free(std::span<const char, name_width>(bytes.data(), name_width))) {
          continue;
        }
        slice.push_back({record_no, decode_record(bytes)});
      }
      add_user_keys(slice);
    }
    for (const PlayerEntry& entry : slice) visit(entry);
  }
}

PlayerEntry PlayerAdmin::find(const std::vector<std::string>& keys) const {
  // The door takes the first record holding its key; so does every change here.
  for (const std::string& key : keys) {
    const NameField wanted = name_field(key);
    // A name with the free mark would pick out a free record, which holds no player.
    if (marks_free(wanted)) continue;
    PlayerEntry entry;
    each_record(file_, [&](std::uint64_t record_no, std::span<const char, record_length> bytes) {
      if (entry.record_no == 0 && std::memcmp(bytes.data(), wanted.data(), name_width) == 0) {
        entry = {record_no, decode_record(bytes)};
      }
    });
    if (entry.record_no != 0) return entry;
  }
  throw NoSuchPlayer("no such player in " + file_.path());
}

void PlayerAdmin::refuse_seated(const std::vector<PlayerEntry>& players) const {
  // A freed record goes to the next new player, and the visit's save would then find
  // its player in no record: whoever plays keeps the record until the visit ends.
  std::vector<std::string> seated;
  for (const PlayerEntry& entry : players) {
    if (seat_taken(file_, entry.record_no)) seated.push_back(shown_name(entry.record.player_name));
  }
  if (!seated.empty()) throw AtTheTable(std::move(seated));
}

void PlayerAdmin::write(std::uint64_t record_no, const PlayerRecord& record) {
  file_.write_at((record_no - 1) * record_length, encode_record(record));
}

void PlayerAdmin::check_screen_writable() const {
  // The screen is replaced by a rename in its folder; finding that folder closed only
  // after the record changed would leave the screen behind the file.
  const std::string dir = platform::split_path(hicard_path_).dir;
  try {
    // New contents made and dropped leave nothing behind.
    disk_->replace(hicard_path_);
  } catch (const platform::RuntimeFailure&) {
    throw AdminRefusal("the high rollers screen cannot be written in " + dir +
                       " (the folder needs write permission)");
  }
}

void PlayerAdmin::rebuild_high_rollers() {
  AccountFile accounts(*disk_, file_.path(), true, wait_);
  accounts.update_high_rollers(hicard_path_, [] {});
  // Run by root, the new screen would be root's, and the door's user could no longer
  // replace it; it goes to whoever owns the player file, the door's user.
  struct stat players {};
  struct stat screen {};
  if (::geteuid() == 0 && ::stat(file_.path().c_str(), &players) == 0 &&
      ::stat(hicard_path_.c_str(), &screen) == 0 &&
      (screen.st_uid != players.st_uid || screen.st_gid != players.st_gid) &&
      ::chown(hicard_path_.c_str(), players.st_uid, players.st_gid) != 0) {
    throw platform::RuntimeFailure(platform::failure_permission,
                                   "chown " + hicard_path_ + ": " + std::strerror(errno));
  }
}

void PlayerAdmin::rebuild_after(const PlayerEntry& changed, const PurgeResult& purged,
                                const SeasonResult& season) {
  try {
    rebuild_high_rollers();
  } catch (const std::exception& failure) {
    throw ScreenNotRebuilt(failure.what(), changed, purged, season);
  }
}

bool PlayerAdmin::any_user_key() const {
  const platform::FileLock held = lock(platform::LockKind::shared);
  for (const KeyEntry& entry : UserKeys(user_keys_path(file_.path()), *disk_).entries()) {
    RecordBytes bytes;
    if (!marks_free(entry.name) &&
        file_.read_at((entry.record_no - 1) * record_length, bytes) == record_length &&
        std::memcmp(bytes.data(), entry.name.data(), name_width) == 0)
      return true;
  }
  return false;
}

void PlayerAdmin::add_user_keys(std::vector<PlayerEntry>& players) const {
  // Entries are few beside records; a record has at most one.
  std::vector<KeyEntry> entries = UserKeys(user_keys_path(file_.path()), *disk_).entries();
  const auto by_record = [](const KeyEntry& a, const KeyEntry& b) { return a.record_no < b.record_no; };
  std::sort(entries.begin(), entries.end(), by_record);
  for (PlayerEntry& player : players) {
    KeyEntry wanted;
    wanted.record_no = player.record_no;
    const auto at = std::lower_bound(entries.begin(), entries.end(), wanted, by_record);
    if (at != entries.end() && at->record_no == player.record_no && at->name == player.record.player_name)
      player.user_key = at->key;
  }
}

PlayerEntry PlayerAdmin::set_wallet(const std::vector<std::string>& keys, float wallet) {
  check_screen_writable();
  PlayerEntry was;
  {
    const platform::FileLock held = lock(platform::LockKind::exclusive);
    was = find(keys);
    PlayerRecord changed = was.record;
    changed.player_wallet = wallet;
    write(was.record_no, changed);
  }
  rebuild_after(was);
  return was;
}

PlayerEntry PlayerAdmin::give(const std::vector<std::string>& keys, double amount) {
  check_screen_writable();
  PlayerEntry was;
  {
    const platform::FileLock held = lock(platform::LockKind::exclusive);
    was = find(keys);
    const std::optional<float> wallet = given_wallet(was.record.player_wallet, amount);
    if (!wallet) throw AdminRefusal("the wallet would pass the largest a record holds");
    PlayerRecord changed = was.record;
    changed.player_wallet = *wallet;
    write(was.record_no, changed);
  }
  rebuild_after(was);
  return was;
}

PlayerEntry PlayerAdmin::rename(const std::vector<std::string>& keys, const std::string& new_key,
                                const std::vector<std::string>& new_keys) {
  assert(!marks_free(name_field(new_key)));
  check_screen_writable();
  PlayerEntry was;
  {
    const platform::FileLock held = lock(platform::LockKind::exclusive);
    was = find(keys);
    std::optional<PlayerEntry> holder;
    try {
      holder = find(new_keys);
    } catch (const NoSuchPlayer&) {
    }
    if (holder) throw NameTaken(*holder);
    refuse_seated({was});
    PlayerRecord changed = was.record;
    changed.player_name = name_field(new_key);
    write(was.record_no, changed);
    // The host's key follows the record to its new name.
    UserKeys(user_keys_path(file_.path()), *disk_).rename_record(was.record_no, changed.player_name);
  }
  rebuild_after(was);
  return was;
}

ShownPlayer PlayerAdmin::show(const std::vector<std::string>& keys) const {
  const platform::FileLock held = lock(platform::LockKind::shared);
  ShownPlayer shown{find(keys)};
  shown.at_the_table = seat_taken(file_, shown.entry.record_no);
  std::vector<PlayerEntry> one{shown.entry};
  add_user_keys(one);
  shown.entry.user_key = one.front().user_key;
  return shown;
}

PlayerEntry PlayerAdmin::remove(const std::vector<std::string>& keys, Run run) {
  if (run == Run::for_real) check_screen_writable();
  PlayerEntry was;
  {
    const platform::FileLock held =
        lock(run == Run::for_real ? platform::LockKind::exclusive : platform::LockKind::shared);
    was = find(keys);
    refuse_seated({was});
    if (run == Run::dry) return was;
    write(was.record_no, freed(was.record));
    UserKeys(user_keys_path(file_.path()), *disk_).drop_records({was.record_no});
  }
  rebuild_after(was);
  return was;
}

SeasonResult PlayerAdmin::start_season(float start_wallet, const std::function<void(const FileReader&)>& keep,
                                       Run run) {
  if (run == Run::for_real) check_screen_writable();
  SeasonResult result;
  {
    // One exclusive lock from the copy to the last record: a save waits for the season
    // and then adds its visit's change to the new wallet, never to the old one.
    const platform::FileLock held =
        lock(run == Run::for_real ? platform::LockKind::exclusive : platform::LockKind::shared);
    each_record(file_, [&](std::uint64_t record_no, std::span<const char, record_length> bytes) {
      if (marks_free(bytes.first<name_width>())) return;
      ++result.players;
      if (seat_taken(file_, record_no)) result.seated.push_back(shown_name(decode_record(bytes).player_name));
    });
    if (run == Run::dry) return result;
    keep([this](std::uint64_t offset, std::span<char> into) { return file_.read_at(offset, into); });
    // Whole blocks written back: a record at a time would keep the nodes waiting on a
    // large file. Only the wallets change; every other byte is written as it was read.
    const RecordBytes fresh = encode_record(PlayerRecord{{}, start_wallet, {}, {}});
    std::vector<char> block(records_per_block * record_length);
    for (std::uint64_t offset = 0;;) {
      const std::size_t got = file_.read_at(offset, block);
      const std::size_t whole = got / record_length * record_length;
      for (std::size_t at = 0; at < whole; at += record_length) {
        if (marks_free(std::span<const char, name_width>(block.data() + at, name_width))) continue;
        std::copy_n(fresh.data() + wallet_offset, wallet_width, block.data() + at + wallet_offset);
      }
      file_.write_at(offset, std::span<const char>(block.data(), whole));
      offset += whole;
      if (got < block.size()) break;
    }
  }
  rebuild_after({}, {}, result);
  return result;
}

PurgeResult PlayerAdmin::purge_before(const platform::Date& cutoff, Run run) {
  if (run == Run::for_real) check_screen_writable();
  PurgeResult result;
  // Read and freed in slices, each under a lock of its own, so that a node which must
  // save waits for one slice, never for a purge of millions of players.
  std::vector<PlayerEntry> old;
  in_slices(platform::LockKind::shared,
            [&](std::uint64_t record_no, std::span<const char, record_length> bytes) {
              if (marks_free(bytes.first<name_width>())) return;
              const PlayerRecord record = decode_record(bytes);
              const std::optional<platform::Date> date =
                  date_value(std::string_view(record.save_date.data(), record.save_date.size()));
              if (!date) {
                ++result.undated;
              } else if (before(*date, cutoff)) {
                old.push_back({record_no, record});
              }
            });
  // A look at a million seats takes a while too: it goes in slices as well.
  std::vector<std::string> seated;
  for (std::size_t next = 0; next < old.size();) {
    if (next != 0 && between_slices_) between_slices_();
    const platform::FileLock held = lock(platform::LockKind::shared);
    const auto until = std::chrono::steady_clock::now() + wait_.limit / 50;
    for (std::size_t taken = 0; next < old.size() && taken < slice_records_; ++next, ++taken) {
      if (seat_taken(file_, old[next].record_no)) seated.push_back(shown_name(old[next].record.player_name));
      if (taken % 256 == 255 && std::chrono::steady_clock::now() >= until) {
        ++next;
        break;
      }
    }
  }
  if (!seated.empty()) throw AtTheTable(std::move(seated));
  if (run == Run::dry) {
    result.freed = old.size();
    result.players = std::move(old);
    return result;
  }
  // Between slices a visit may have saved one of them (a new date) or sat down at one:
  // only a record that still holds what was read, with nobody at it, is freed. Their
  // keys go under the same lock as the records.
  UserKeys keys(user_keys_path(file_.path()), *disk_);
  std::vector<std::uint64_t> freed_records;
  std::size_t next = 0;
  while (next < old.size()) {
    if (next != 0 && between_slices_) between_slices_();
    const platform::FileLock held = lock(platform::LockKind::exclusive);
    const auto until = std::chrono::steady_clock::now() + wait_.limit / 50;
    freed_records.clear();
    for (std::size_t taken = 0; next < old.size() && taken < slice_records_; ++next, ++taken) {
      const PlayerEntry& entry = old[next];
      RecordBytes now;
      if (file_.read_at((entry.record_no - 1) * record_length, now) == record_length &&
          now == encode_record(entry.record) && !seat_taken(file_, entry.record_no)) {
        write(entry.record_no, freed(entry.record));
        freed_records.push_back(entry.record_no);
        result.players.push_back(entry);
        ++result.freed;
      }
      if (taken % 256 == 255 && std::chrono::steady_clock::now() >= until) {
        ++next;
        break;
      }
    }
    if (!freed_records.empty()) keys.drop_records(freed_records);
  }
  if (result.freed != 0) rebuild_after({}, result);
  return result;
}

template <typename Visit>
void PlayerAdmin::in_slices(platform::LockKind kind, Visit visit) const {
  std::vector<char> block(records_per_block * record_length);
  std::uint64_t record_no = 0;
  for (bool more = true; more;) {
    if (record_no != 0 && between_slices_) between_slices_();
    const platform::FileLock held = lock(kind);
    const auto until = std::chrono::steady_clock::now() + wait_.limit / 50;
    for (std::size_t blocks = 0; more && blocks * records_per_block < slice_records_; ++blocks) {
      const std::size_t got = file_.read_at(record_no * record_length, block);
      for (std::size_t i = 0; i < got / record_length; ++i) {
        ++record_no;
        visit(record_no,
              std::span<const char, record_length>(block.data() + i * record_length, record_length));
      }
      more = got == block.size();
      if (std::chrono::steady_clock::now() >= until) break;
    }
  }
}

}  // namespace accounts
