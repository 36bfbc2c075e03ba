// The throw: two draws of the table's die, their faces, the outcome, the roll count,
// and on the first roll of a come-out cycle the natural, craps or new point with its
// free-odds offer. The die is not fair by design: 1 comes up half as often as 2 to 5,
// and 6 one and a half times as often.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/os/random_source.h"
#include "table/table_state.h"
#include "term/talk.h"

namespace table {

std::int16_t throw_die(term::Talk& talk, platform::RandomSource& random);
void throw_dice(term::Talk& talk, platform::RandomSource& random, TableState& state);
// The same throw with each die's face from `draw`, asked for die 1, then die 2.
void throw_dice(term::Talk& talk, TableState& state, const std::function<std::int16_t(int)>& draw);
void come_out_step(term::Talk& talk, TableState& state);
// A come-out total of 2, 3, 7, 11 or 12 decides the come-out before any bet is settled.
void come_out_natural(term::Talk& talk, TableState& state);

}  // namespace table
