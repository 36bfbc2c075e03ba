// The rules of every kind that is not a line bet: the field and the next-roll bets,
// the bets to win and to lose, big 6 and big 8, and the doubles. Only the bets to win
// look at the roll count; none of them reads or sets the point or the come-out result.
#pragma once

#include "table/table_state.h"
#include "term/terminal.h"

namespace table {

void settle_one_roll(term::Terminal& terminal, TableState& state, int number);
void settle_to_win(term::Terminal& terminal, TableState& state, int number);
void settle_to_lose(term::Terminal& terminal, TableState& state, int number);
void settle_big(term::Terminal& terminal, TableState& state, int number);
void settle_doubles(term::Terminal& terminal, TableState& state, int number);

}  // namespace table
