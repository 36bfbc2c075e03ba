// The player account file for one visit: open from start-up to leaving, it finds or
// creates the caller's record, saves the wallet back into that one record, and
// rebuilds the high rollers screen from all records. Every node that shares the
// file locks it while it searches or writes, so no two nodes pick one record, and a
// save adds the visit's result to what the record holds, so the same player at two
// nodes loses neither visit's winnings nor losses.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "accounts/player_record.h"
#include "platform/files/file_lock.h"
#include "platform/files/record_file.h"

namespace accounts {

class AccountFile {
 public:
  // `path` is already resolved. Opens for reading and writing, creating the file
  // when missing; failures throw platform::RuntimeFailure with the mapped code.
  AccountFile(const std::string& path, bool network_mode, platform::LockWait lock_wait = {});
  ~AccountFile();
  AccountFile(const AccountFile&) = delete;
  AccountFile& operator=(const AccountFile&) = delete;

  // Finds the record named by `player_key` or creates it with the new-player stake,
  // dated `today_text` ("mm-dd-yyyy"), writing a new record at once.
  void open_account(const std::string& player_key, const std::string& today_text);
  // The wallet the caller plays with; the record keeps its stored bytes until a save.
  float wallet() const { return counted_wallet(record_.player_wallet); }
  // The caller's record number, counted from 1; 0 before open_account.
  std::uint32_t record_no() const { return player_record_no_; }
  const std::string& player_key() const { return player_key_; }
  const PlayerRecord& record() const { return record_; }

  // Writes the caller's record in place with `wallet` and the date. When another
  // node saved the same player since this visit began, the record gets what that
  // node left plus this visit's change (`wallet` less the wallet it began with).
  // Returns the wallet the record now holds.
  float save_account(float wallet, const std::string& today_text);

  // Writes the ten largest wallets to `hicard_path` (already resolved), replacing
  // it as a whole; `show_empty_line` runs once, between the first two lines and the
  // title, as the door shows its empty line there.
  void update_high_rollers(const std::string& hicard_path, const std::function<void()>& show_empty_line);

  void close();
  bool is_open() const { return file_.is_open(); }
  bool network_mode() const { return network_mode_; }

 private:
  bool still_free(std::uint64_t record_no) const;
  void create_record(const NameField& name, std::uint64_t record_no, const std::string& today_text);
  void remember_start();

  platform::RecordFile file_;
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
};

}  // namespace accounts
