// The settlement of a throw: every occupied slot in slot order is handed to the rule
// of its kind, and the throw's decision for the command loop is set in after_roll.
// A rule either leaves its bet standing, pays it (stake and winnings back to the
// wallet, in whole dollars, fraction dropped) or takes it; it touches only its own slot.
#pragma once

#include "table/bet_kinds.h"
#include "table/table_state.h"
#include "term/terminal.h"

namespace table {

void settle_bets(term::Terminal& terminal, TableState& state);

// What a winner gets back, stake included: stake × (odds_num + odds_den) / odds_den,
// worked out in whole numbers so that the fraction is dropped exactly.
long payout_at(std::int16_t stake, Odds odds);

// The winner and loser sequences for slot `number`; both free the slot.
void pay_winner(term::Terminal& terminal, TableState& state, int number, long payout);
void take_loser(term::Terminal& terminal, TableState& state, int number);
void pay_even(term::Terminal& terminal, TableState& state, int number);
void pay_at_odds(term::Terminal& terminal, TableState& state, int number, Odds odds);

}  // namespace table
