// The settlement rules as pure functions: what one throw does to one bet, decided from
// the bet's kind, the dice and the round as it stands when the bet's slot is visited.
// Nothing here shows a line or touches the table; the settlement pass does what the
// verdict says, slot by slot, so a rule sees what the slots before it decided.
#pragma once

#include <cstdint>
#include <string_view>

#include "table/bet_kinds.h"
#include "table/table_state.h"

namespace table {

enum class Outcome : std::int8_t {
  stands,     // the bet stays on the table, without a word
  wins,       // paid at the verdict's odds, stake included, fraction dropped
  loses,      // taken
  stand_off,  // the stake alone comes back, without winner or loser lines
};

// The dice of the last throw.
struct Throw {
  std::int16_t first_die = 0, second_die = 0, dice_total = 0;
};

// The round as the rules read it. roll_count 1 is the come-out roll.
struct Round {
  float point = 0;
  std::int16_t roll_count = 0;
  ComeOutResult come_out_result = ComeOutResult::undecided;
};

// A line shown ahead of the verdict's own lines, in the default colour or in red.
struct LeadLine {
  std::string_view text;  // empty: none
  bool red = false;
};

struct Verdict {
  Outcome outcome = Outcome::stands;
  Odds odds{};  // a winner's
  LeadLine lead{};
  bool decides_line = false;  // come_out_result becomes decided before the bet is paid or taken
};

constexpr Verdict stands() {
  return {};
}
constexpr Verdict wins_at(Odds odds, LeadLine lead = {}) {
  return {Outcome::wins, odds, lead, false};
}
constexpr Verdict loses(LeadLine lead = {}) {
  return {Outcome::loses, {}, lead, false};
}

// The verdict on one bet of `kind` (1 to 30).
Verdict verdict_for(BetKind kind, const Throw& dice, const Round& round);

Throw throw_of(const TableState& state);
Round round_of(const TableState& state);

}  // namespace table
