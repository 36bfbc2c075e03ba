// The sysop's changes to the player account file, safe beside running nodes: each
// change holds the lock the door takes while it searches or saves, writes whole
// 45-byte records in place, finds a player by the door's own key and frees a record
// with the door's free mark. A refused change leaves every byte of the file as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/player_record.h"
#include "platform/files/disk.h"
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
  std::string user_key = {};  // the host's key of the player (players() only); empty for none
};

struct PurgeResult {
  std::uint64_t freed = 0;
  std::uint64_t undated = 0;         // players kept because their date cannot be read
  std::vector<PlayerEntry> players;  // the records freed (or, in a dry run, to be freed) as they were
};

// A player as the file holds them now, and whether a visit sits at their record.
struct ShownPlayer {
  PlayerEntry entry;
  bool at_the_table = false;
};

struct SeasonResult {
  std::uint64_t players = 0;        // players who start afresh
  std::vector<std::string> seated;  // of them, those at the table now
};

// Whether a change is made or only said.
enum class Run { for_real, dry };

// The name NEW of a rename is the name of a player already.
class NameTaken : public AdminRefusal {
 public:
  explicit NameTaken(PlayerEntry holder) : AdminRefusal("the name is taken"), holder_(std::move(holder)) {}
  const PlayerEntry& holder() const { return holder_; }

 private:
  PlayerEntry holder_;
};

// The change is in the player file, but the high rollers screen could not be rebuilt
// after it (a full disk, say); the door rebuilds it when its next caller leaves. It
// carries what the change returns otherwise.
class ScreenNotRebuilt : public std::runtime_error {
 public:
  ScreenNotRebuilt(const std::string& why, PlayerEntry changed_record, PurgeResult purge_result,
                   SeasonResult season_result = {})
      : std::runtime_error(why),
        changed(std::move(changed_record)),
        purged(std::move(purge_result)),
        season(std::move(season_result)) {}
  PlayerEntry changed;  // set, give, rename and remove: the record before the change
  PurgeResult purged;   // purge
  SeasonResult season;  // season
};

// A wallet typed by the sysop: plain decimal digits with an optional fraction and
// exponent, from 0 to the largest wallet a record holds (the largest single, whose
// shortest text 3.4028235e38 rounds to it). Anything else (a sign, text, "nan",
// "inf", hexadecimal, 1e40) gives nothing.
std::optional<float> wallet_amount(std::string_view text);

// An amount to give: a wallet amount, with "-" to take it or "+" to add it; nothing
// when the rest is no wallet amount.
std::optional<double> signed_amount(std::string_view text);

// The wallet after `amount` is given to one that stores `stored`: never below 0;
// nothing when it would pass the largest wallet a record holds.
std::optional<float> given_wallet(float stored, double amount);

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
  PlayerAdmin(const std::string& account_path, std::string hicard_path, platform::LockWait wait = {})
      : PlayerAdmin(platform::real_disk(), account_path, std::move(hicard_path), wait) {}
  // The same on `disk`, which must outlive it.
  PlayerAdmin(const platform::Disk& disk, const std::string& account_path, std::string hicard_path,
              platform::LockWait wait = {});

  // Every player, richest first; equal wallets in file order; free records left out.
  // Each comes with the user key the door's key map holds for it.
  std::vector<PlayerEntry> players() const;
  // The same, one at a time, each record as it holds when its turn comes in the order
  // of the wallets when the listing began; memory holds 8 bytes a player.
  void each_player(const std::function<void(const PlayerEntry&)>& visit) const;
  // Whether the key map holds a key for a player now.
  bool any_user_key() const;

  // Each returns the player's record as it was before the change, and rebuilds the
  // high rollers screen after it. A name not in the file is refused.
  // A wallet set while its player is at the table is kept: the visit's save adds its
  // own winnings or losses to it.
  PlayerEntry set_wallet(const std::vector<std::string>& keys, float wallet);
  // Refused (AtTheTable) while the player is at the table.
  // Adds `amount` (taken when below 0), never leaving less than 0; at the table it is
  // kept as a set is. Refused when the sum would pass the largest wallet.
  PlayerEntry give(const std::vector<std::string>& keys, double amount);
  // Gives the record the name `new_key`. Refused (NameTaken) when one of `new_keys`,
  // the keys NEW is found by, names a player already, and (AtTheTable) while the
  // player is at the table: that visit's save would no longer find its record.
  PlayerEntry rename(const std::vector<std::string>& keys, const std::string& new_key,
                     const std::vector<std::string>& new_keys);
  // Refused (AtTheTable) while the player is at the table. A dry run refuses as the
  // change would, and changes nothing.
  PlayerEntry remove(const std::vector<std::string>& keys, Run run = Run::for_real);
  // Frees every player whose last visit is before `before`; refused as a whole
  // (AtTheTable) when one of them is at the table.
  PurgeResult purge_before(const platform::Date& before, Run run = Run::for_real);

  ShownPlayer show(const std::vector<std::string>& keys) const;

  // The whole file as it stands, to read while a season holds the lock.
  using FileReader = std::function<std::size_t(std::uint64_t offset, std::span<char> into)>;
  // Starts every player afresh with `start_wallet`, keeping name, date and the other
  // bytes. `keep` is handed the file first, under the same exclusive lock, so what it
  // keeps is the last season exactly; when it throws, nothing changes. A player at the
  // table keeps the seat: the visit's save adds its change to the new wallet. A dry
  // run only counts, and does not call `keep`.
  SeasonResult start_season(float start_wallet, const std::function<void(const FileReader&)>& keep,
                            Run run = Run::for_real);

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
  void rebuild_after(const PlayerEntry& changed, const PurgeResult& purged = {},
                     const SeasonResult& season = {});
  // The keys of the records, where the map holds one that still counts.
  void add_user_keys(std::vector<PlayerEntry>& players) const;
  // Visits every record in file order, a slice at a time under a `kind` lock taken
  // for that slice.
  template <typename Visit>
  void in_slices(platform::LockKind kind, Visit visit) const;

  const platform::Disk* disk_;
  platform::RecordFile file_;
  std::string hicard_path_;
  platform::LockWait wait_;
  // 64 blocks of the door's reads: about 12 MB, a few milliseconds a slice.
  std::size_t slice_records_ = 64 * 4096;
  std::function<void()> between_slices_;
};

}  // namespace accounts
