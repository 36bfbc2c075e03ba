// Listing and removal. Removing a don't pass bet frees the line for a new line bet;
// a pass line bet, once rolled on, stays and keeps the line taken.
#include "table/bet_listing.h"

#include "platform/text/number_text.h"
#include "table/bet_kinds.h"
#include "table/table_output.h"

namespace table {
namespace {

using term::Colour;

const char* const rule = "-------------------------------";

}  // namespace

std::string listing_row(const BetSlot& slot) {
  return "$" + platform::trimmed(slot.bet_amount) + std::string(kind_info(slot.bet_kind).listing);
}

void show_bets(term::Talk& talk, const TableState& state) {
  talk.clear_screen();
  blank_line(talk);
  show(talk, Colour::red, "        Player Bets");
  bool listed = false;
  for (const BetSlot& slot : state.slots) {
    if (slot.bet_kind == BetKind::none) continue;
    listed = true;
    show(talk, rule);
    show(talk, listing_row(slot));
  }
  if (listed) show(talk, rule);
  blank_line(talk);
  if (!listed) show(talk, Colour::blue, "      [ No Bets Placed ]");
}

void remove_bets(term::Talk& talk, TableState& state) {
  bool removed = false;
  for (int number = 1; number <= slot_count; ++number) {
    BetSlot& slot = slot_at(state, number);
    if (state.roll_count == 0 || slot.bet_kind == BetKind::dont_pass) {
      state.line_bet = false;
    } else if (slot.bet_kind == BetKind::pass_line) {
      show(talk, Colour::red, "PASS LINE bets cannot be deleted");
      continue;
    }
    if (slot.bet_kind != BetKind::none) {
      state.wallet += slot.bet_amount;
      clear_slot(state, number);
      removed = true;
    }
  }
  show(talk, removed ? "   [ Bets Removed ]" : "   [ No Bets Placed ]");
}

}  // namespace table
