// The resets of the table record, the refund on quitting and the slot helpers that
// keep its invariants.
#include "table/table_state.h"

#include <cassert>
#include <cmath>

namespace table {

BetSlot& slot_at(TableState& state, int number) {
  assert(number >= 1 && number <= slot_count);
  return state.slots[static_cast<std::size_t>(number - 1)];
}

const BetSlot& slot_at(const TableState& state, int number) {
  assert(number >= 1 && number <= slot_count);
  return state.slots[static_cast<std::size_t>(number - 1)];
}

int first_empty_slot(const TableState& state) {
  for (int number = 1; number <= slot_count; ++number) {
    if (slot_at(state, number).bet_kind == BetKind::none) return number;
  }
  return 0;
}

void clear_slot(TableState& state, int number) {
  BetSlot& slot = slot_at(state, number);
  assert(slot.bet_kind != BetKind::none);
  slot = BetSlot{};
  ++state.bets_left;
}

long stakes_on_table(const TableState& state) {
  long total = 0;
  for (const BetSlot& slot : state.slots) total += slot.bet_amount;
  return total;
}

void table_reset(TableState& state) {
  state.slots.fill(BetSlot{});
  state.bets_left = slot_count;
}

void round_reset(TableState& state) {
  state.point = 0;
  state.line_bet = false;
  state.roll_count = 0;
  state.come_out_result = ComeOutResult::undecided;
}

void start_turn(TableState& state) {
  state.after_roll = AfterRoll::carry_on;
  state.wallet = std::floor(state.wallet);
  // With nothing on the table a point set earlier is forgotten: the next throw is a
  // come-out again.
  if (state.bets_left == slot_count) {
    state.roll_count = 0;
    state.point = 0;
  }
}

void after_throw(TableState& state) {
  if (state.after_roll == AfterRoll::clear_table) table_reset(state);
  if (state.after_roll != AfterRoll::carry_on) round_reset(state);
}

void refund_bets(TableState& state) {
  for (const BetSlot& slot : state.slots) {
    if (state.roll_count > 0 && slot.bet_kind == BetKind::pass_line) continue;
    state.wallet += slot.bet_amount;
  }
}

}  // namespace table
