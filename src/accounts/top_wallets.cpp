// Insertion into a short sorted list. A change can only be merged when its record's
// new place is known: above the last listed place, or anywhere while the list holds
// every record above 0. Otherwise the list gives up its last place.
#include "accounts/top_wallets.h"

#include <algorithm>

namespace accounts {

void TopWallets::add(std::uint64_t record_no, float wallet, std::span<const char, name_width> name) {
  if (!(wallet > 0)) return;  // never ranked, as on the screen
  const auto place = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.wallet < wallet || (e.wallet == wallet && e.record_no > record_no);
  });
  Entry entry{wallet, record_no, {}};
  std::copy(name.begin(), name.end(), entry.name.begin());
  entries_.insert(place, entry);
  if (entries_.size() > sure_) entries_.pop_back();
}

void TopWallets::changed(std::uint64_t record_no, float stored_wallet,
                         std::span<const char, name_width> name) {
  const float wallet = counted_wallet(stored_wallet);
  const auto listed = std::find_if(entries_.begin(), entries_.end(),
                                   [&](const Entry& e) { return e.record_no == record_no; });
  if (listed == entries_.end()) {
    // It ranked below every listed place (or held nothing, while all are listed).
    const bool above_last =
        !entries_.empty() && (entries_.back().wallet < wallet ||
                              (entries_.back().wallet == wallet && entries_.back().record_no > record_no));
    if (!full() || above_last) add(record_no, wallet, name);
    return;
  }
  const bool was_full = full();
  const Entry last = entries_.back();
  entries_.erase(listed);
  if (!was_full) {
    add(record_no, wallet, name);
    return;
  }
  // Records not listed rank below `last`; the changed one is sure of a place only above it.
  if (last.wallet < wallet || (last.wallet == wallet && last.record_no >= record_no)) {
    add(record_no, wallet, name);
  } else {
    sure_ = entries_.size();
  }
}

std::optional<HighRollers> TopWallets::high_rollers() const {
  if (entries_.size() < ranking_size && full()) return std::nullopt;
  HighRollers ranking;
  for (std::size_t i = 0; i < entries_.size() && i < ranking_size; ++i) {
    ranking.consider(entries_[i].wallet, entries_[i].name);
  }
  return ranking;
}

}  // namespace accounts
