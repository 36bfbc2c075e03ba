// Line bet rules. come_out_result carries the come-out's verdict to the don't pass
// rule (decided on a natural, craps on 2, 3 or 12), and a decided line sets it so that
// the settlement pass starts a new come-out; the don't pass cases are tested in that
// order.
#include "table/line_bets.h"

namespace table {
namespace {

bool come_out_roll(const Round& round) {
  return round.roll_count == 1;
}
bool point_made(const Throw& dice, const Round& round) {
  return dice.dice_total == round.point;
}

// The point as a box number, 0 for anything else; the point only ever holds a total.
int point_number(float point) {
  for (int number : {4, 5, 6, 8, 9, 10}) {
    if (point == static_cast<float>(number)) return number;
  }
  return 0;
}

Verdict deciding(Verdict verdict) {
  verdict.decides_line = true;
  return verdict;
}

}  // namespace

Verdict pass_line_verdict(const Throw& dice, const Round& round) {
  // Whatever the come-out shows, the pass line rides on into the next cycle; a
  // seven-out takes it with the cleared table, not here.
  if (come_out_roll(round) || !point_made(dice, round)) return stands();
  return deciding(wins_at(even_money));
}

Verdict pass_odds_verdict(const Throw& dice, const Round& round) {
  if (come_out_roll(round) || !point_made(dice, round)) return stands();
  return wins_at(pass_odds_for(dice.dice_total));
}

Verdict dont_pass_verdict(const Throw& dice, const Round& round) {
  if (come_out_roll(round)) {
    if (round.come_out_result == ComeOutResult::decided) return loses({" > You LOSE <"});
    // Bar 12: the stake comes back alone.
    if (dice.dice_total == 12) return deciding({Outcome::stand_off, {}, {"STAND-OFF  -  Roll was 12."}});
    if (round.come_out_result == ComeOutResult::craps) return wins_at(even_money, {" > You WIN <"});
    return stands();
  }
  if (point_made(dice, round)) return deciding(loses({"Point made - You LOSE", true}));
  if (dice.dice_total == 7) return wins_at(even_money, {"Shooter DICEY out - You WIN", true});
  return stands();
}

Verdict dont_pass_odds_verdict(const Throw& dice, const Round& round) {
  if (come_out_roll(round)) return stands();
  if (point_made(dice, round)) return loses();
  if (dice.dice_total == 7) return wins_at(dont_pass_odds_for(point_number(round.point)));
  return stands();
}

}  // namespace table
