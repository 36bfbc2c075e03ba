// Stake and free-odds entry. The limits are tested before the wallet, so an amount
// above the maximum stake is refused as too big even when the wallet is smaller still.
#include "table/bet_amount.h"

#include <algorithm>
#include <cctype>

#include "platform/text/number_text.h"
#include "table/bet_kinds.h"
#include "table/table_numbers.h"
#include "table/table_output.h"

namespace table {
namespace {

using term::Colour;

std::string cheap_skate(const TableLimits& limits) {
  return "Comon' you cheap skate !  Bet at least " + platform::trimmed(long{limits.min_stake}) + " bucks.";
}

std::string cannot_cover(float amount, const TableLimits& limits) {
  return "Sorry, I can't cover a $" + platform::trimmed(amount) + " bet.  $" +
         platform::trimmed(long{limits.max_stake}) + ".00 Max.";
}

}  // namespace

float typed_amount(const std::string& answer) {
  return to_single(platform::whole_part(platform::number_value(answer)));
}

StakeEntry ask_bet_amount(term::Talk& talk, TableState& state) {
  StakeEntry entry;
  entry.free_slot = static_cast<std::int16_t>(first_empty_slot(state));
  for (;;) {
    blank_line(talk);
    entry.entered_amount = typed_amount(ask(talk, Colour::red, "Amount  $"));
    // No stake is no bet, without a word: an empty answer, 0, or no number at all.
    if (entry.entered_amount == 0) return entry;
    const TableLimits& limits = state.limits;
    if (entry.entered_amount < limits.min_stake || entry.entered_amount > limits.max_stake) {
      show(talk, Colour::white,
           entry.entered_amount < limits.min_stake ? cheap_skate(limits)
                                                   : cannot_cover(entry.entered_amount, limits));
      continue;
    }
    if (entry.entered_amount > state.wallet) {
      show(talk, Colour::red, "You only have $" + platform::trimmed(state.wallet) + " in your wallet  !");
      continue;
    }
    state.wallet -= entry.entered_amount;
    return entry;
  }
}

void offer_free_odds(term::Talk& talk, TableState& state) {
  if (state.bets_left == 0 || state.wallet == 0) return;

  // The odds go behind the first line bet on the table.
  BetKind odds_kind = BetKind::none;
  int odds_slot = 0;
  for (int number = 1; number <= slot_count; ++number) {
    const BetKind kind = slot_at(state, number).bet_kind;
    if (kind == BetKind::pass_line || kind == BetKind::dont_pass) {
      odds_kind = kind == BetKind::pass_line ? BetKind::pass_odds : BetKind::dont_pass_odds;
      odds_slot = number;
      break;
    }
  }
  if (odds_kind == BetKind::none) return;

  blank_line(talk);
  const std::string& reply = ask(talk, Colour::white, "Do you want a [FREE-ODDS] bet  Y/N  >");
  if (reply.size() != 1 || std::toupper(static_cast<unsigned char>(reply[0])) != 'Y') return;

  // Held within the 16-bit stakes, whatever the multiple.
  std::int16_t odds_max = static_cast<std::int16_t>(
      std::min<long>(long{slot_at(state, odds_slot).bet_amount} * state.limits.odds_multiple, 32767));
  // Below a line stake the wallet fits; one below the 16-bit range is held at its end,
  // so every amount is refused as above the maximum.
  if (odds_max > state.wallet) odds_max = to_int16_nearest(state.wallet);

  for (;;) {
    blank_line(talk);
    const std::string odds_text =
        ask(talk, Colour::red, "How much [1-" + platform::number_text(odds_max) + "]  >");
    if (odds_text.empty() || odds_text == "0") return;
    const float amount = typed_amount(odds_text);
    if (amount < min_odds || amount > odds_max) {
      // The stake dialogue's own words, "$500.00 Max." and all, whatever the limit here.
      show(talk, Colour::white,
           amount < state.limits.min_stake ? cheap_skate(state.limits) : cannot_cover(amount, state.limits));
      continue;
    }
    state.wallet -= amount;
    --state.bets_left;
    BetSlot& slot = slot_at(state, first_empty_slot(state));
    slot.bet_kind = odds_kind;
    slot.bet_amount = to_int16_nearest(amount);
    return;
  }
}

}  // namespace table
