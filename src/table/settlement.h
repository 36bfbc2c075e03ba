// The settlement of a throw: every occupied slot in slot order gets the verdict of its
// kind on the table as it stands at that moment, the verdict is carried out, and the
// throw's decision for the command loop is set in after_roll. A winner is paid its
// stake and winnings in whole dollars, fraction dropped; only its own slot changes.
#pragma once

#include <cstdint>

#include "table/bet_kinds.h"
#include "table/table_state.h"
#include "table/throw_recorder.h"
#include "table/verdict.h"
#include "term/talk.h"

namespace table {

// Each bet settled is told to `recorder`, when there is one, as its lines are shown.
void settle_bets(term::Talk& talk, TableState& state, ThrowRecorder* recorder = nullptr);

// The one place where a verdict becomes lines and money: the lead line, the come-out
// result, then the winner or loser lines for slot `number` (which is freed) or nothing.
void apply_verdict(term::Talk& talk, TableState& state, int number, const Verdict& verdict,
                   ThrowRecorder* recorder = nullptr);

// What a winner gets back, stake included: stake × (odds_num + odds_den) / odds_den,
// worked out in whole numbers so that the fraction is dropped exactly.
long payout_at(std::int16_t stake, Odds odds);

}  // namespace table
