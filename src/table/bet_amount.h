// The two money dialogues: the stake of a new bet (the table's limits, $5 to $500 unless
// the sysop sets others, not above the wallet) and the free odds behind a line bet ($1 up
// to the line bet's stake times the odds multiple, or the wallet).
// Each asks until it gets an acceptable amount or a way out, and takes the money from
// the wallet only in its last step.
#pragma once

#include <cstdint>
#include <string>

#include "table/table_state.h"
#include "term/talk.h"

namespace table {

constexpr float min_odds = 1;

struct StakeEntry {
  float entered_amount = 0;    // the accepted stake, already out of the wallet; 0 = no bet
  std::int16_t free_slot = 0;  // the lowest empty slot, 0 when none
};

StakeEntry ask_bet_amount(term::Talk& talk, TableState& state);

// Made on the come-out that sets a point; places at most one odds bet.
void offer_free_odds(term::Talk& talk, TableState& state);

// An amount typed by the player: the whole part of the answer's number value, the
// fraction dropped towards zero. A value beyond single precision is held at the
// largest single of its sign, so it meets the usual refusal.
float typed_amount(const std::string& answer);

}  // namespace table
