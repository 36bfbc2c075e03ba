// The rules of every kind that is not a line bet: the field and the next-roll bets,
// the bets to win and to lose, big 6 and big 8, and the doubles. Only the bets to win
// look at the roll count; none of them reads or decides the point or the come-out.
#pragma once

#include "table/bet_kinds.h"
#include "table/verdict.h"

namespace table {

// `info` is the row of the bet's kind: its number, its odds, its winning totals.
Verdict one_roll_verdict(const KindInfo& info, const Throw& dice);
Verdict to_win_verdict(const KindInfo& info, const Throw& dice, const Round& round);
Verdict to_lose_verdict(const KindInfo& info, const Throw& dice);
Verdict big_verdict(const KindInfo& info, const Throw& dice);
Verdict doubles_verdict(const KindInfo& info, const Throw& dice);

}  // namespace table
