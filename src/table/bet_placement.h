// Placing a bet by its command letter, a to i: the banner, any choice of number or
// one-roll bet, the refusals the table rules call for, the stake, and the slot. Every
// exit before the last step leaves the wallet, the slots and bets_left as they were.
// The command loop starts a placement only with a free slot and at least $5.
#pragma once

#include <optional>

#include "table/bet_kinds.h"
#include "table/table_state.h"
#include "term/terminal.h"

namespace table {

void place_to_win(term::Terminal& terminal, TableState& state);     // a
void place_to_lose(term::Terminal& terminal, TableState& state);    // b
void place_field(term::Terminal& terminal, TableState& state);      // c
void place_pass_line(term::Terminal& terminal, TableState& state);  // d
void place_dont_pass(term::Terminal& terminal, TableState& state);  // e
void place_next_roll(term::Terminal& terminal, TableState& state);  // f
void place_doubles(term::Terminal& terminal, TableState& state);    // g
void place_big_6(term::Terminal& terminal, TableState& state);      // h
void place_big_8(term::Terminal& terminal, TableState& state);      // i

// Asks for one of 4, 5, 6, 8, 9, 10 and gives the kind that `kind_for` makes of it;
// nothing when the player gives up with an empty answer.
std::optional<BetKind> ask_box_number(term::Terminal& terminal, BetKind (*kind_for)(int));

// Asks the stake and, when one is given, puts the bet of `kind` on the table; true then.
bool place_bet(term::Terminal& terminal, TableState& state, BetKind kind);

}  // namespace table
