// The numbers, winning totals and odds come from the kinds table; what is left here
// is when each family wins, loses or stands.
#include "table/other_bets.h"

#include "table/bet_kinds.h"
#include "table/settlement.h"

namespace table {
namespace {

const KindInfo& info_of(const TableState& state, int number) {
  return kind_info(slot_at(state, number).bet_kind);
}

}  // namespace

void settle_one_roll(term::Terminal& terminal, TableState& state, int number) {
  for (const WinningTotal& win : info_of(state, number).wins) {
    if (win.total == 0) break;
    if (win.total == state.dice_total) return pay_at_odds(terminal, state, number, win.odds);
  }
  take_loser(terminal, state, number);
}

void settle_to_win(term::Terminal& terminal, TableState& state, int number) {
  const KindInfo& info = info_of(state, number);
  if (state.roll_count == 1) return;  // the come-out never settles it, not even a 7
  if (state.dice_total == 7) {
    take_loser(terminal, state, number);
  } else if (state.dice_total == info.number) {
    pay_at_odds(terminal, state, number, info.odds);
  }
}

void settle_to_lose(term::Terminal& terminal, TableState& state, int number) {
  const KindInfo& info = info_of(state, number);
  if (state.dice_total == 7) {
    pay_at_odds(terminal, state, number, info.odds);
  } else if (state.dice_total == info.number) {
    take_loser(terminal, state, number);
  }
}

void settle_big(term::Terminal& terminal, TableState& state, int number) {
  const KindInfo& info = info_of(state, number);
  if (state.dice_total == 7) {
    take_loser(terminal, state, number);
  } else if (state.dice_total == info.number) {
    pay_at_odds(terminal, state, number, info.odds);
  }
}

void settle_doubles(term::Terminal& terminal, TableState& state, int number) {
  const KindInfo& info = info_of(state, number);
  const bool doubled = state.first_die == state.second_die;
  if (state.dice_total == 7) {
    take_loser(terminal, state, number);
  } else if (doubled) {
    // Another double leaves the bet standing.
    if (state.first_die == info.number) pay_at_odds(terminal, state, number, info.odds);
  } else if (state.dice_total == 2 * info.number) {
    take_loser(terminal, state, number);  // its total, made the easy way
  }
}

}  // namespace table
