// The refund on quitting.
#include "table/refund.h"

#include "table/bet_kinds.h"

namespace table {

void refund_bets(TableState& state) {
  for (const BetSlot& slot : state.slots) {
    if (state.roll_count > 0 && slot.bet_kind == BetKind::pass_line) continue;
    state.wallet += slot.bet_amount;
  }
}

}  // namespace table
