// The two commands on bets already placed: "s" lists them on a cleared screen, one row
// per occupied slot in slot order; "r" hands stakes back, except a pass line bet once
// the dice have been thrown in the round.
#pragma once

#include <string>

#include "table/table_state.h"
#include "term/terminal.h"

namespace table {

void show_bets(term::Terminal& terminal, const TableState& state);
void remove_bets(term::Terminal& terminal, TableState& state);

// The listing's row for an occupied slot.
std::string listing_row(const BetSlot& slot);

}  // namespace table
