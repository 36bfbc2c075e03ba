// Leaving the table with "q": the stakes on the table go back to the wallet, except a
// pass line bet once the dice have been thrown in the current come-out cycle.
#pragma once

#include "table/table_state.h"

namespace table {

// The slots are left as they are; the table is being left.
void refund_bets(TableState& state);

}  // namespace table
