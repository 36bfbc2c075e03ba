// The verdict of a kind is its family's rule, given the kind's row of the kinds table.
#include "table/verdict.h"

#include "table/line_bets.h"
#include "table/other_bets.h"

namespace table {

Verdict verdict_for(BetKind kind, const Throw& dice, const Round& round) {
  const KindInfo& info = kind_info(kind);
  switch (info.family) {
    case Family::pass_line:
      return pass_line_verdict(dice, round);
    case Family::pass_odds:
      return pass_odds_verdict(dice, round);
    case Family::dont_pass:
      return dont_pass_verdict(dice, round);
    case Family::dont_pass_odds:
      return dont_pass_odds_verdict(dice, round);
    case Family::one_roll:
      return one_roll_verdict(info, dice);
    case Family::to_win:
      return to_win_verdict(info, dice, round);
    case Family::to_lose:
      return to_lose_verdict(info, dice);
    case Family::big:
      return big_verdict(info, dice);
    case Family::doubles:
      return doubles_verdict(info, dice);
  }
  return stands();
}

Throw throw_of(const TableState& state) {
  return {state.first_die, state.second_die, state.dice_total};
}

Round round_of(const TableState& state) {
  return {state.point, state.roll_count, state.come_out_result};
}

}  // namespace table
