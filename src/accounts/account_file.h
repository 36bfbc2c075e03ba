// The player account file for one visit: open from start-up to leaving, it finds or
// creates the caller's record, saves the wallet back into that one record, and
// rebuilds the high rollers screen from all records. Every node that shares the
// file locks it while it searches or writes, so no two nodes pick one record; a
// player sits at one table at a time, holding the seat of the record for the visit;
// and a save adds the visit's result to what the record holds, so a change the sysop
// made meanwhile is kept.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "accounts/high_rollers.h"
#include "accounts/player_record.h"
#include "accounts/top_wallets.h"
#include "platform/files/disk.h"
#include "platform/files/file_lock.h"
#include "platform/files/record_file.h"

namespace accounts {

// How a visit that came with the host's user key found its record.
enum class KeyedOpen {
  seated,           // the caller plays their record
  at_table,         // the player is at the table elsewhere: as open_account's false
  another_players,  // the caller's name is the record of another user key: nothing played
};

class AccountFile {
 public:
  // `path` is already resolved. Opens for reading and writing, creating the file
  // when missing; failures throw platform::RuntimeFailure with the mapped code.
  AccountFile(const std::string& path, bool network_mode, platform::LockWait lock_wait = {})
      : AccountFile(platform::real_disk(), path, network_mode, lock_wait) {}
  // The same on `disk`, which also takes the high rollers list and must outlive it.
  AccountFile(const platform::Disk& disk, const std::string& path, bool network_mode,
              platform::LockWait lock_wait = {});
  ~AccountFile();
  AccountFile(const AccountFile&) = delete;
  AccountFile& operator=(const AccountFile&) = delete;

  // The wallet a record made from here on starts with: the new-player stake unless the
  // sysop sets another.
  void set_start_wallet(float wallet) { start_wallet_ = wallet; }

  // Finds the record named by `player_key` or creates it with the start wallet,
  // dated `today_text` ("mm-dd-yyyy"), writing a new record at once, and takes its
  // seat. False when the player is at the table through another open of the file:
  // then nothing was written and there is no record to save.
  bool open_account(const std::string& player_key, const std::string& today_text);
  // open_account for a caller the host knows by `user_key` (valid by user_key_valid):
  // the record the key's map entry names is played while it still holds the name the
  // entry names, and it takes the caller's name when no other record holds that name
  // (else it keeps the one it has, and no name is in two records). Without an entry,
  // the record is found by the name and the key bound to it, unless the record is
  // another key's. Defined in keyed_account.cpp.
  KeyedOpen open_keyed_account(const std::string& user_key, const std::string& player_key,
                               const std::string& today_text);
  // The wallet the caller plays with; the record keeps its stored bytes until a save.
  float wallet() const { return counted_wallet(record_.player_wallet); }
  // The caller's record number, counted from 1; 0 before open_account.
  std::uint32_t record_no() const { return player_record_no_; }
  const std::string& player_key() const { return player_key_; }
  const PlayerRecord& record() const { return record_; }

  // Writes the caller's record in place with `wallet` and the date. When the record
  // was changed since this visit began (the sysop's tool), it gets what it holds plus
  // this visit's change (`wallet` less the wallet it began with), and never less than
  // 0. A record that no longer holds the player's name is left alone: the wallet goes
  // to the record that does, or to one claimed for it. Returns the wallet saved.
  float save_account(float wallet, const std::string& today_text);

  // Runs after the first search of open_account and before the file is locked for a
  // claim: where another program may change the file. For tests of that moment.
  void between_search_and_claim(std::function<void()> hook) { between_search_and_claim_ = std::move(hook); }
  // Runs each time a scan of the file has taken the shared lock for a run of blocks,
  // before it reads them: the moments at which a node that must save finds the lock
  // held. For tests of those moments.
  void at_each_hold(std::function<void()> hook) { at_each_hold_ = std::move(hook); }

  // Writes the ten largest wallets to `hicard_path` (already resolved), replacing
  // it as a whole; `show_empty_line` runs once, between the first two lines and the
  // title, as the door shows its empty line there. After a save that found nothing
  // else written since the search, the ranking is the search's with the saved record
  // merged in; otherwise the file is read again.
  void update_high_rollers(const std::string& hicard_path, const std::function<void()>& show_empty_line);

  void close();
  bool is_open() const { return file_.is_open(); }
  bool network_mode() const { return network_mode_; }

 private:
  // Takes the seat of `record_no`; false when another visit sits there.
  bool sit_at(std::uint64_t record_no);
  void create_record(const NameField& name, std::uint64_t record_no, const std::string& today_text);
  void remember_start();
  // The map keeps the record that the last save wrote; the exclusive lock is held.
  void keep_user_key();
  void write_high_rollers(const std::string& hicard_path, const std::function<void()>& show_empty_line,
                          const HighRollers& ranking);

  // The search's ranking and the stamp that vouches the file has not changed since.
  struct RankedAt {
    TopWallets top;
    platform::FileStamp stamp;
  };

  const platform::Disk* disk_;
  platform::RecordFile file_;
  // Declared after the file, so that it is let go before the file closes.
  platform::FileLock seat_;
  // Every open of a file here is shared among processes, so the network mode asks
  // for nothing extra; the lock that makes sharing safe is taken in either mode.
  bool network_mode_;
  platform::LockWait lock_wait_;
  std::string player_key_;
  std::uint32_t player_record_no_ = 0;
  PlayerRecord record_;
  // The money the visit's wallet held when it was taken up or last saved: a save
  // measures the visit's change from it.
  float wallet_at_start_ = 0;
  float start_wallet_ = new_player_stake;
  std::optional<RankedAt> ranked_;
  // The last save's ranking with its own record merged in, for the high rollers list.
  std::optional<HighRollers> merged_;
  std::function<void()> between_search_and_claim_;
  std::function<void()> at_each_hold_;
  // Empty for a caller the host gave no key: the map is then never touched.
  std::string user_key_;
};

}  // namespace accounts
