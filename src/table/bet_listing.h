// The two commands on bets already placed: "s" lists them on a cleared screen, one row
// per occupied slot in slot order; "r" hands stakes back, except a pass line bet once
// the dice have been thrown in the round.
#pragma once

#include <string>

#include "table/table_state.h"
#include "term/talk.h"

namespace table {

void show_bets(term::Talk& talk, const TableState& state);
void remove_bets(term::Talk& talk, TableState& state);

// The listing's row for an occupied slot.
std::string listing_row(const BetSlot& slot);

}  // namespace table
