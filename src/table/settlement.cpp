// The settlement pass, the decision after it, and the winner and loser sequences that
// every verdict ends in. The title in the lines is the settled slot's kind's own.
#include "table/settlement.h"

#include <cassert>
#include <string>

#include "platform/text/number_text.h"
#include "table/table_output.h"

namespace table {
namespace {

using term::Colour;

std::string title_of(const TableState& state, int number) {
  return std::string(kind_info(slot_at(state, number).bet_kind).bet_title);
}

void pay_winner(term::Talk& talk, TableState& state, int number, long payout) {
  const std::string bet_title = title_of(state, number);
  clear_slot(state, number);
  blank_line(talk);
  blank_line(talk);
  show(talk, Colour::green, "Bet - " + bet_title + " is a WINNER !");
  blank_line(talk);
  show(talk, Colour::white, "Bet - " + bet_title + " pays you $" + platform::trimmed(payout));
  state.wallet += static_cast<float>(payout);
}

void take_loser(term::Talk& talk, TableState& state, int number) {
  const std::string bet_title = title_of(state, number);
  clear_slot(state, number);
  show(talk, Colour::red, "Bet - " + bet_title + " is a LOSSER...");
}

void stand_off(TableState& state, int number) {
  state.wallet += slot_at(state, number).bet_amount;
  clear_slot(state, number);
}

}  // namespace

long payout_at(std::int16_t stake, Odds odds) {
  assert(stake >= 0 && odds.odds_den > 0);
  return long{stake} * (odds.odds_num + odds.odds_den) / odds.odds_den;
}

void apply_verdict(term::Talk& talk, TableState& state, int number, const Verdict& verdict,
                   ThrowRecorder* recorder) {
  if (verdict.lead.red) {
    show(talk, Colour::red, std::string(verdict.lead.text));
  } else if (!verdict.lead.text.empty()) {
    show(talk, std::string(verdict.lead.text));
  }
  if (verdict.decides_line) state.come_out_result = ComeOutResult::decided;
  const BetSlot slot = slot_at(state, number);
  SettlementEvent event{slot.bet_kind, slot.bet_amount, 0, Result::lost};
  switch (verdict.outcome) {
    case Outcome::stands:
      return;
    case Outcome::wins:
      event = {slot.bet_kind, slot.bet_amount, payout_at(slot.bet_amount, verdict.odds), Result::won};
      pay_winner(talk, state, number, event.returned);
      break;
    case Outcome::loses:
      take_loser(talk, state, number);
      break;
    case Outcome::stand_off:
      event = {slot.bet_kind, slot.bet_amount, slot.bet_amount, Result::stand_off};
      stand_off(state, number);
      break;
  }
  if (recorder != nullptr) recorder->settled(event);
}

void settle_bets(term::Talk& talk, TableState& state, ThrowRecorder* recorder) {
  blank_line(talk);
  if (state.bets_left == slot_count) {
    show(talk, Colour::white, "No bets placed - No cash paid");
  } else {
    for (int number = 1; number <= slot_count; ++number) {
      const BetKind kind = slot_at(state, number).bet_kind;
      // The round is read afresh for every slot: a bet settled before may have decided the line.
      if (kind != BetKind::none)
        apply_verdict(talk, state, number, verdict_for(kind, throw_of(state), round_of(state)), recorder);
    }
  }

  if (state.roll_count > 1 && state.dice_total == state.point) {
    show(talk, Colour::white, "Dice PASS  -  Point  " + platform::trimmed(state.point));
    state.after_roll = AfterRoll::new_come_out;
  } else if (state.roll_count > 1 && state.dice_total == 7) {
    show(talk, Colour::white, "Dice DON'T PASS  -  All Bets Cleared...");
    state.after_roll = AfterRoll::clear_table;
  } else if (state.come_out_result != ComeOutResult::undecided) {
    state.after_roll = AfterRoll::new_come_out;
  }
}

}  // namespace table
