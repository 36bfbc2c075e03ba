// The line bets and their free odds: pass line, pass odds, don't pass, don't pass
// odds. A bet placed or backed during the come-out roll is never settled by that roll,
// except don't pass, which the come-out decides unless it sets a point.
#pragma once

#include "table/verdict.h"

namespace table {

Verdict pass_line_verdict(const Throw& dice, const Round& round);
Verdict pass_odds_verdict(const Throw& dice, const Round& round);
Verdict dont_pass_verdict(const Throw& dice, const Round& round);
Verdict dont_pass_odds_verdict(const Throw& dice, const Round& round);

}  // namespace table
