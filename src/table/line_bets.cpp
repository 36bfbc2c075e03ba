// Line bet rules. come_out_result carries the come-out's verdict to the don't pass
// rule (1 natural, 2 craps), and a decided line sets it to 1 so that the settlement
// pass starts a new come-out; the don't pass cases are tested in that order.
#include "table/line_bets.h"

#include "table/bet_kinds.h"
#include "table/settlement.h"
#include "table/table_output.h"

namespace table {
namespace {

using term::Colour;

bool come_out_roll(const TableState& state) {
  return state.roll_count == 1;
}
bool point_made(const TableState& state) {
  return state.dice_total == state.point;
}
int point_number(const TableState& state) {
  return static_cast<int>(state.point);
}

}  // namespace

void settle_pass_line(term::Terminal& terminal, TableState& state, int number) {
  // Whatever the come-out shows, the pass line rides on into the next cycle; a
  // seven-out takes it with the cleared table, not here.
  if (come_out_roll(state) || !point_made(state)) return;
  state.come_out_result = ComeOutResult::decided;
  pay_even(terminal, state, number);
}

void settle_pass_odds(term::Terminal& terminal, TableState& state, int number) {
  if (come_out_roll(state) || !point_made(state)) return;
  pay_at_odds(terminal, state, number, pass_odds_for(point_number(state)));
}

void settle_dont_pass(term::Terminal& terminal, TableState& state, int number) {
  if (come_out_roll(state)) {
    if (state.come_out_result == ComeOutResult::decided) {
      show(terminal, " > You LOSE <");
      take_loser(terminal, state, number);
    } else if (state.dice_total == 12) {
      // Bar 12: the stake comes back alone.
      show(terminal, "STAND-OFF  -  Roll was 12.");
      state.come_out_result = ComeOutResult::decided;
      state.wallet += slot_at(state, number).bet_amount;
      clear_slot(state, number);
    } else if (state.come_out_result == ComeOutResult::craps) {
      show(terminal, " > You WIN <");
      pay_even(terminal, state, number);
    }
    return;
  }
  if (point_made(state)) {
    show(terminal, Colour::red, "Point made - You LOSE");
    state.come_out_result = ComeOutResult::decided;
    take_loser(terminal, state, number);
  } else if (state.dice_total == 7) {
    show(terminal, Colour::red, "Shooter DICEY out - You WIN");
    pay_even(terminal, state, number);
  }
}

void settle_dont_pass_odds(term::Terminal& terminal, TableState& state, int number) {
  if (come_out_roll(state)) return;
  if (point_made(state)) {
    take_loser(terminal, state, number);
  } else if (state.dice_total == 7) {
    pay_at_odds(terminal, state, number, dont_pass_odds_for(point_number(state)));
  }
}

void come_out_natural(term::Terminal& terminal, TableState& state) {
  if (state.dice_total == 7 || state.dice_total == 11) {
    blank_line(terminal);
    state.come_out_result = ComeOutResult::decided;
  } else {
    state.come_out_result = ComeOutResult::craps;
    show(terminal, "        DICEY !");
  }
}

}  // namespace table
