// The line bets and their free odds: pass line, pass odds, don't pass, don't pass
// odds, and the come-out natural or craps. A bet placed or backed during the come-out
// roll is never settled by that roll, except don't pass, which the come-out decides
// unless it sets a point.
#pragma once

#include "table/table_state.h"
#include "term/terminal.h"

namespace table {

void settle_pass_line(term::Terminal& terminal, TableState& state, int number);
void settle_pass_odds(term::Terminal& terminal, TableState& state, int number);
void settle_dont_pass(term::Terminal& terminal, TableState& state, int number);
void settle_dont_pass_odds(term::Terminal& terminal, TableState& state, int number);

// A come-out total of 2, 3, 7, 11 or 12.
void come_out_natural(term::Terminal& terminal, TableState& state);

}  // namespace table
