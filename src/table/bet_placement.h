// Placing a bet by its command letter, a to i: the banner, any choice of number or
// one-roll bet, the refusals the table rules call for, the stake, and the slot. Every
// exit before the last step leaves the wallet, the slots and bets_left as they were.
// The command loop starts a placement only with a free slot and at least $5.
#pragma once

#include <optional>

#include "table/bet_kinds.h"
#include "table/table_state.h"
#include "term/talk.h"

namespace table {

void place_to_win(term::Talk& talk, TableState& state);     // a
void place_to_lose(term::Talk& talk, TableState& state);    // b
void place_field(term::Talk& talk, TableState& state);      // c
void place_pass_line(term::Talk& talk, TableState& state);  // d
void place_dont_pass(term::Talk& talk, TableState& state);  // e
void place_next_roll(term::Talk& talk, TableState& state);  // f
void place_doubles(term::Talk& talk, TableState& state);    // g
void place_big_6(term::Talk& talk, TableState& state);      // h
void place_big_8(term::Talk& talk, TableState& state);      // i

// Asks for one of 4, 5, 6, 8, 9, 10 and gives the kind that `kind_for` makes of it;
// nothing when the player gives up with an empty answer.
std::optional<BetKind> ask_box_number(term::Talk& talk, BetKind (*kind_for)(int));

// Asks the stake and, when one is given, puts the bet of `kind` on the table; true then.
bool place_bet(term::Talk& talk, TableState& state, BetKind kind);

}  // namespace table
