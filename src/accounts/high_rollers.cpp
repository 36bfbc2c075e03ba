// Ranking by insertion into ten places, and the rows of "hicard.scr" with their
// dollar signs in one column (the name field is always 25 characters).
#include "accounts/high_rollers.h"

#include <algorithm>

#include "platform/text/number_text.h"

namespace accounts {

void HighRollers::consider(float stored_wallet, std::span<const char, name_width> name) {
  // Strictly less: among equal wallets the earlier record keeps the higher place.
  // Empty places hold 0, so a wallet of 0 or below (or no finite number) finds none.
  const float wallet = counted_wallet(stored_wallet);
  if (!(entries_.back().roller_wallet < wallet)) return;  // the common case on a large file
  auto place = std::find_if(entries_.begin(), entries_.end(),
                            [wallet](const RankingEntry& e) { return e.roller_wallet < wallet; });
  if (place == entries_.end()) return;
  std::move_backward(place, entries_.end() - 1, entries_.end());
  place->roller_wallet = wallet;
  std::copy(name.begin(), name.end(), place->roller_name.begin());
}

std::string hicard_head() {
  return " \r\n \r\n";
}

std::string hicard_body(const HighRollers& ranking) {
  std::string text = "LUCKY SEVENS  &  DICEY      HIGH ROLLERS\r\n";
  text += std::string(40, '-') + "\r\n";
  for (std::size_t i = 0; i < ranking_size; ++i) {
    const RankingEntry& entry = ranking.entries()[i];
    if (entry.roller_wallet == 0) continue;
    const int n = static_cast<int>(i) + 1;
    if (n < 10) text += ' ';
    text += platform::number_text(n);
    text += "- ";
    text.append(entry.roller_name.begin(), entry.roller_name.end());
    text += '$';
    text += platform::number_text(entry.roller_wallet);
    text += "\r\n";
  }
  return text;
}

}  // namespace accounts
