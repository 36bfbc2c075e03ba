// The largest wallets of the account file with their record numbers, deeper than the
// high rollers list, so that a change to a few records can be merged in without a
// second scan. It is exact while it holds the whole top of the file to its depth: a
// listed record that falls below the rest leaves a hole nobody knows how to fill,
// and once fewer than ten places are sure the list can no longer vouch for the screen.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "accounts/high_rollers.h"
#include "accounts/player_record.h"

namespace accounts {

class TopWallets {
 public:
  // Records are offered in file order, from record 1 to the last. Only a stored wallet
  // above floor() can enter; most records of a large file are skipped by that test.
  void consider(std::uint64_t record_no, std::span<const char, record_length> bytes) {
    add(record_no, counted_wallet(decode_wallet(bytes)), bytes.first<name_width>());
  }
  float floor() const { return full() && !entries_.empty() ? entries_.back().wallet : 0.0f; }
  // Record `record_no` now holds `wallet` and `name` (wherever it ranked before).
  void changed(std::uint64_t record_no, float stored_wallet, std::span<const char, name_width> name);
  // The ten largest as the door ranks them, while the list is sure of ten places.
  std::optional<HighRollers> high_rollers() const;

  static constexpr std::size_t depth = 32;

 private:
  struct Entry {
    float wallet;
    std::uint64_t record_no;
    NameField name;
  };
  bool full() const { return entries_.size() >= sure_; }
  void add(std::uint64_t record_no, float wallet, std::span<const char, name_width> name);

  // Larger wallets first; among equal wallets the earlier record.
  std::vector<Entry> entries_;
  // Places known to be the file's: every record not listed ranks below all of them.
  // While fewer records are listed than this, every record above 0 is listed.
  std::size_t sure_ = depth;
};

}  // namespace accounts
