// The numbers, winning totals and odds come from the kinds table; what is left here
// is when each family wins, loses or stands.
#include "table/other_bets.h"

namespace table {

Verdict one_roll_verdict(const KindInfo& info, const Throw& dice) {
  for (const WinningTotal& win : info.wins) {
    if (win.total == 0) break;
    if (win.total == dice.dice_total) return wins_at(win.odds);
  }
  return loses();
}

Verdict to_win_verdict(const KindInfo& info, const Throw& dice, const Round& round) {
  if (round.roll_count == 1) return stands();  // the come-out never settles it, not even a 7
  if (dice.dice_total == 7) return loses();
  if (dice.dice_total == info.number) return wins_at(info.odds);
  return stands();
}

Verdict to_lose_verdict(const KindInfo& info, const Throw& dice) {
  if (dice.dice_total == 7) return wins_at(info.odds);
  if (dice.dice_total == info.number) return loses();
  return stands();
}

Verdict big_verdict(const KindInfo& info, const Throw& dice) {
  if (dice.dice_total == 7) return loses();
  if (dice.dice_total == info.number) return wins_at(info.odds);
  return stands();
}

Verdict doubles_verdict(const KindInfo& info, const Throw& dice) {
  if (dice.dice_total == 7) return loses();
  if (dice.first_die == dice.second_die) {
    // Another double leaves the bet standing.
    return dice.first_die == info.number ? wins_at(info.odds) : stands();
  }
  if (dice.dice_total == 2 * info.number) return loses();  // its total, made the easy way
  return stands();
}

}  // namespace table
