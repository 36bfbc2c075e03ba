// What a bet gives back on average for each dollar staked, stake included, on the
// table's own die (1 with 1/12, 2 to 5 with 1/6, 6 with 1/4) and the table's own rules:
// the verdicts settle it, a seven-out clears it, and a bet that stands rides on.
#pragma once

#include "table/bet_kinds.h"

namespace table {

// The chance of `face` on one die.
double face_chance(int face);

// For a bet placed before a come-out; 1 is an even game.
double expected_return(BetKind kind);

}  // namespace table
