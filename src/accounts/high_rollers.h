// The high rollers ranking: the ten largest wallets of the account file in the
// order the records come, and the text screen "hicard.scr" made from it. A wallet
// equal to one already listed goes below it; a wallet of 0 or less never enters.
#pragma once

#include <array>
#include <span>
#include <string>

#include "accounts/player_record.h"

namespace accounts {

inline constexpr std::size_t ranking_size = 10;

struct RankingEntry {
  float roller_wallet = 0;  // 0 while the entry is empty
  NameField roller_name{};
};

class HighRollers {
 public:
  // Offers one record's stored wallet and name, in file order.
  void consider(float stored_wallet, std::span<const char, name_width> name);
  const std::array<RankingEntry, ranking_size>& entries() const { return entries_; }

 private:
  std::array<RankingEntry, ranking_size> entries_{};
};

// "hicard.scr" comes in two pieces because the door shows an empty line between
// writing them: the two one-blank lines, then the title, the dashes and the rows.
std::string hicard_head();
std::string hicard_body(const HighRollers& ranking);

}  // namespace accounts
