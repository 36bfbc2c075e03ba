// The one record of the craps table for the visit: the wallet, five bet slots, the
// point, the roll count and the last throw. Every routine that touches the slots keeps
// bets_left equal to the number of empty slots, an empty slot's amount 0, and puts a new
// bet into the lowest-numbered empty slot. Stakes on the table have left the wallet.
#pragma once

#include <array>
#include <cstdint>

#include "table/bet_kinds.h"

namespace table {

// What the command loop does once a throw is settled.
enum class AfterRoll : std::int16_t {
  carry_on = 0,
  new_come_out = 1,  // a round reset; the bets stay
  clear_table = 10,  // a table reset, then a round reset
};

// What the throws of this come-out cycle have decided about the line.
enum class ComeOutResult : std::int16_t {
  undecided = 0,
  decided = 1,  // a natural 7 or 11, the point made, or the stand-off on 12
  craps = 2,    // 2, 3 or 12 on the come-out
};

struct BetSlot {
  BetKind bet_kind = BetKind::none;
  std::int16_t bet_amount = 0;
};

// The house's limits, which the sysop may set: a stake of min_stake to max_stake, and
// free odds up to odds_multiple times the line bet. min_stake is also the cash a player
// needs to bet or to stay at the table.
struct TableLimits {
  std::int16_t min_stake = 5;
  std::int16_t max_stake = 500;
  std::int16_t odds_multiple = 1;
};

struct TableState {
  float wallet = 0;
  std::array<BetSlot, 5> slots{};
  std::int16_t bets_left = 5;
  float point = 0;
  bool line_bet = false;  // a pass line or don't pass bet was placed in this cycle
  std::int16_t roll_count = 0;
  ComeOutResult come_out_result = ComeOutResult::undecided;
  AfterRoll after_roll = AfterRoll::carry_on;
  std::int16_t dice_total = 0, first_die = 0, second_die = 0;
  TableLimits limits{};
};

constexpr int slot_count = 5;
// The smallest stake without the sysop's setting.
constexpr float min_stake = 5;

// Slots are numbered 1 to 5 as the player sees them.
BetSlot& slot_at(TableState& state, int number);
const BetSlot& slot_at(const TableState& state, int number);
// The number of the lowest empty slot, 0 when the table is full.
int first_empty_slot(const TableState& state);
// Empties a slot that holds a bet; its stake is not returned here.
void clear_slot(TableState& state, int number);
// The total staked in the slots.
long stakes_on_table(const TableState& state);

// The loop's three entry points: a table reset falls through to a round reset, and
// that to the start of a turn.
void table_reset(TableState& state);
void round_reset(TableState& state);
void start_turn(TableState& state);
// Acts on the after_roll a settled throw left: the table or the round reset it asks for.
void after_throw(TableState& state);

// Leaving the table with "q": the stakes go back to the wallet, except a pass line bet
// once the dice have been thrown in the current come-out cycle. The slots are left as
// they are; the table is being left.
void refund_bets(TableState& state);

}  // namespace table
