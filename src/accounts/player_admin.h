// The sysop's changes to the player account file, safe beside running nodes: each
// change holds the lock the door takes while it searches or saves, writes whole
// 45-byte records in place, finds a player by the door's own key and frees a record
// with the door's free mark. A refused change leaves every byte of the file as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/player_record.h"
#include "platform/files/file_lock.h"
#include "platform/files/record_file.h"
#include "platform/os/clock.h"

namespace accounts {

// A change that cannot be made, worded for the sysop; nothing was written.
class AdminRefusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A name that no record holds.
class NoSuchPlayer : public AdminRefusal {
 public:
  using AdminRefusal::AdminRefusal;
};

// Records that would be freed while their players are at the table; `players` are
// their names as the door shows them, in the file's bytes.
class AtTheTable : public AdminRefusal {
 public:
  explicit AtTheTable(std::vector<std::string> players);
  const std::vector<std::string>& players() const { return players_; }

 private:
  std::vector<std::string> players_;
};

// "JOHN Doe is at the table", "A, B and C are at the table", the names each given by
// `shown` (which words them for a terminal).
std::string at_the_table_text(const std::vector<std::string>& players,
                              const std::function<std::string(const std::string&)>& shown);

struct PlayerEntry {
  std::uint64_t record_no = 0;  // counted from 1
  PlayerRecord record;
};

struct PurgeResult {
  std::uint64_t freed = 0;
  std::uint64_t undated = 0;  // players kept because their date cannot be read
};

// The change is in the player file, but the high rollers screen could not be rebuilt
// after it (a full disk, say); the door rebuilds it when its next caller leaves. It
// carries what the change returns otherwise.
class ScreenNotRebuilt : public std::runtime_error {
 public:
  ScreenNotRebuilt(const std::string& why, PlayerEntry changed_record, PurgeResult purge_result)
      : std::runtime_error(why), changed(std::move(changed_record)), purged(purge_result) {}
  PlayerEntry changed;  // set and remove: the record before the change
  PurgeResult purged;   // purge
};

// A wallet typed by the sysop: plain decimal digits with an optional fraction and
// exponent, from 0 to the largest wallet a record holds (the largest single, whose
// shortest text 3.4028235e38 rounds to it). Anything else (a sign, text, "nan",
// "inf", hexadecimal, 1e40) gives nothing.
std::optional<float> wallet_amount(std::string_view text);

// "MM-DD-YYYY" naming a day of the calendar; anything else gives nothing.
std::optional<platform::Date> date_value(std::string_view text);

// The keys the door would build for a name typed as "FIRST LAST", as a host gave it:
// the first word is the first name and the rest of the name follows, each cut to its
// field of PCBOARD.SYS, and keyed by the door's own routine. PCBoard keeps names in
// capitals, so the name in capitals is tried after the name as typed.
std::vector<std::string> keys_for_name(std::string_view typed);

// The name as the door shows it on the high rollers screen, without the padding.
std::string shown_name(const NameField& name);

class PlayerAdmin {
 public:
  // Both paths are resolved already. A player file that is not there is refused:
  // looking after players never creates one.
  PlayerAdmin(const std::string& account_path, std::string hicard_path, platform::LockWait wait = {});

  // Every player, richest first; equal wallets in file order; free records left out.
  std::vector<PlayerEntry> players() const;
  // The same, one at a time, each record as it holds when its turn comes in the order
  // of the wallets when the listing began; memory holds 8 bytes a player.
  void each_player(const std::function<void(const PlayerEntry&)>& visit) const;

  // Each returns the player's record as it was before the change, and rebuilds the
  // high rollers screen after it. A name not in the file is refused.
  // A wallet set while its player is at the table is kept: the visit's save adds its
  // own winnings or losses to it.
  PlayerEntry set_wallet(const std::vector<std::string>& keys, float wallet);
  // Refused (AtTheTable) while the player is at the table.
  PlayerEntry remove(const std::vector<std::string>& keys);
  // Frees every player whose last visit is before `before`; refused as a whole
  // (AtTheTable) when one of them is at the table.
  PurgeResult purge_before(const platform::Date& before);

  // Long runs over the file (a purge) go in slices of at most `records`, each under a
  // lock of its own; `hook` runs between two slices, where other programs may write.
  // For tests of that moment.
  void between_slices(std::size_t records, std::function<void()> hook) {
    slice_records_ = records;
    between_slices_ = std::move(hook);
  }

 private:
  platform::FileLock lock(platform::LockKind kind) const;
  PlayerEntry find(const std::vector<std::string>& keys) const;
  // Throws AtTheTable naming those of `players` who are at the table.
  void refuse_seated(const std::vector<PlayerEntry>& players) const;
  void write(std::uint64_t record_no, const PlayerRecord& record);
  void check_screen_writable() const;
  void rebuild_high_rollers();
  void rebuild_after(const PlayerEntry& changed, const PurgeResult& purged = {});
  // Visits every record in file order, a slice at a time under a `kind` lock taken
  // for that slice.
  template <typename Visit>
  void in_slices(platform::LockKind kind, Visit visit) const;

  platform::RecordFile file_;
  std::string hicard_path_;
  platform::LockWait wait_;
  // 64 blocks of the door's reads: about 12 MB, a few milliseconds a slice.
  std::size_t slice_records_ = 64 * 4096;
  std::function<void()> between_slices_;
};

}  // namespace accounts
