// The settlement pass, the decision after it, and the winner and loser sequences that
// every rule ends in. The title in the lines is the settled slot's kind's own.
#include "table/settlement.h"

#include <cassert>
#include <string>

#include "platform/number_text.h"
#include "table/line_bets.h"
#include "table/other_bets.h"
#include "table/table_output.h"

namespace table {
namespace {

using term::Colour;

std::string title_of(const TableState& state, int number) {
  return std::string(kind_info(slot_at(state, number).bet_kind).bet_title);
}

void settle_slot(term::Terminal& terminal, TableState& state, int number) {
  switch (kind_info(slot_at(state, number).bet_kind).family) {
    case Family::pass_line:
      return settle_pass_line(terminal, state, number);
    case Family::pass_odds:
      return settle_pass_odds(terminal, state, number);
    case Family::dont_pass:
      return settle_dont_pass(terminal, state, number);
    case Family::dont_pass_odds:
      return settle_dont_pass_odds(terminal, state, number);
    case Family::one_roll:
      return settle_one_roll(terminal, state, number);
    case Family::to_win:
      return settle_to_win(terminal, state, number);
    case Family::to_lose:
      return settle_to_lose(terminal, state, number);
    case Family::big:
      return settle_big(terminal, state, number);
    case Family::doubles:
      return settle_doubles(terminal, state, number);
  }
}

}  // namespace

long payout_at(std::int16_t stake, Odds odds) {
  assert(stake >= 0 && odds.odds_den > 0);
  return long{stake} * (odds.odds_num + odds.odds_den) / odds.odds_den;
}

void pay_winner(term::Terminal& terminal, TableState& state, int number, long payout) {
  const std::string bet_title = title_of(state, number);
  clear_slot(state, number);
  blank_line(terminal);
  blank_line(terminal);
  show(terminal, Colour::green, "Bet - " + bet_title + " is a WINNER !");
  blank_line(terminal);
  show(terminal, Colour::white, "Bet - " + bet_title + " pays you $" + platform::trimmed(payout));
  state.wallet += static_cast<float>(payout);
}

void take_loser(term::Terminal& terminal, TableState& state, int number) {
  const std::string bet_title = title_of(state, number);
  clear_slot(state, number);
  show(terminal, Colour::red, "Bet - " + bet_title + " is a LOSSER...");
}

void pay_even(term::Terminal& terminal, TableState& state, int number) {
  pay_at_odds(terminal, state, number, even_money);
}

void pay_at_odds(term::Terminal& terminal, TableState& state, int number, Odds odds) {
  pay_winner(terminal, state, number, payout_at(slot_at(state, number).bet_amount, odds));
}

void settle_bets(term::Terminal& terminal, TableState& state) {
  blank_line(terminal);
  if (state.bets_left == slot_count) {
    show(terminal, Colour::white, "No bets placed - No cash paid");
  } else {
    for (int number = 1; number <= slot_count; ++number) {
      if (slot_at(state, number).bet_kind != BetKind::none) settle_slot(terminal, state, number);
    }
  }

  if (state.roll_count > 1 && state.dice_total == state.point) {
    show(terminal, Colour::white, "Dice PASS  -  Point  " + platform::trimmed(state.point));
    state.after_roll = AfterRoll::new_come_out;
  } else if (state.roll_count > 1 && state.dice_total == 7) {
    show(terminal, Colour::white, "Dice DON'T PASS  -  All Bets Cleared...");
    state.after_roll = AfterRoll::clear_table;
  } else if (state.come_out_result != ComeOutResult::undecided) {
    state.after_roll = AfterRoll::new_come_out;
  }
}

}  // namespace table
