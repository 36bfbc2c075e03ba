// A long random session: random bets through the real dialogues, random removals and
// free-odds answers, random dice. After every step the slot invariants hold, and money
// only moves as the lines say: wallet plus stakes changes by what winners are paid less
// the stakes that leave the table, and not at all on placing, removing or standing off.
#include <random>

#include "table/bet_listing.h"
#include "table/bet_placement.h"
#include "table/dice.h"
#include "table/settlement.h"
#include "table_rig.h"

namespace table_test {
namespace {

using K = BetKind;

long money(const table::TableState& s) {
  return static_cast<long>(s.wallet) + table::stakes_on_table(s);
}

void expect_invariants(const table::TableState& s) {
  int empty = 0;
  for (const table::BetSlot& slot : s.slots) {
    ASSERT_GE(table::code(slot.bet_kind), 0);
    ASSERT_LE(table::code(slot.bet_kind), table::kind_count);
    if (slot.bet_kind == K::none) {
      ++empty;
      ASSERT_EQ(slot.bet_amount, 0);
    } else {
      ASSERT_GE(slot.bet_amount, 1);
      ASSERT_LE(slot.bet_amount, 500);
    }
  }
  ASSERT_EQ(s.bets_left, empty);
  ASSERT_GE(s.wallet, 0);
  ASSERT_EQ(s.wallet, static_cast<float>(static_cast<long>(s.wallet)));
}

long sum_after(const std::string& lines, const std::string& marker) {
  long sum = 0;
  for (std::size_t at = lines.find(marker); at != std::string::npos; at = lines.find(marker, at + 1)) {
    sum += std::stol(lines.substr(at + marker.size()));
  }
  return sum;
}

int count(const std::string& lines, const std::string& marker) {
  int n = 0;
  for (std::size_t at = lines.find(marker); at != std::string::npos; at = lines.find(marker, at + 1)) ++n;
  return n;
}

class RandomSession : public TableRig {
 protected:
  std::mt19937 gen{20240601};
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(gen); }

  void place_random_bet() {
    const long before = money(state);
    const table::TableState was = state;
    const int stake = pick(5, std::min(500, static_cast<int>(state.wallet)));
    type(std::to_string(stake) + "\r");
    const int choice = pick(0, 27);
    if (choice == 0) {
      table::place_pass_line(terminal, state);
    } else if (choice == 1) {
      table::place_dont_pass(terminal, state);
    } else {
      // every kind that is placed by a letter and needs no line rule: codes 5 to 30
      table::place_bet(terminal, state, table::kind_of(static_cast<std::int16_t>(choice + 3)));
    }
    if (state.bets_left == was.bets_left) {
      // A refused line bet asked for no stake; the typed one is read and dropped.
      terminal.read_answer();
    } else {
      const int slot = table::first_empty_slot(was);
      ASSERT_EQ(table::slot_at(state, slot).bet_amount, stake);
      ASSERT_EQ(state.wallet, was.wallet - static_cast<float>(stake));
    }
    ASSERT_EQ(money(state), before);
    expect_invariants(state);
  }

  bool odds_offered(int total) const {
    if (state.roll_count != 0 || total == 2 || total == 3 || total == 7 || total == 11 || total == 12)
      return false;
    if (state.bets_left == 0 || state.wallet == 0) return false;
    for (const table::BetSlot& slot : state.slots) {
      if (slot.bet_kind == K::pass_line || slot.bet_kind == K::dont_pass) return true;
    }
    return false;
  }

  int line_stake() const {
    for (const table::BetSlot& slot : state.slots) {
      if (slot.bet_kind == K::pass_line || slot.bet_kind == K::dont_pass) {
        return slot.bet_amount;
      }
    }
    return 0;
  }

  void throw_and_settle() {
    const int first = pick(1, 6), second = pick(1, 6);
    roll(first, second);
    if (odds_offered(first + second)) {
      if (pick(0, 1) == 0) {
        type("n\r");
      } else {
        type("y\r" + std::to_string(pick(1, std::min(line_stake(), static_cast<int>(state.wallet)))) + "\r");
      }
    }
    transcript();
    const table::TableState was = state;
    table::throw_dice(terminal, random, state);
    table::settle_bets(terminal, state);
    const std::string lines = transcript();
    expect_invariants(state);

    long settled_stakes = 0, stood_off = 0, odds_placed = 0;
    int settled = 0;
    for (std::size_t i = 0; i < state.slots.size(); ++i) {
      const table::BetSlot& before = was.slots[i];
      const table::BetSlot& after = state.slots[i];
      if (after.bet_kind == before.bet_kind && after.bet_amount == before.bet_amount) continue;
      if (before.bet_kind == K::none) {
        // Only the free odds join the table during a throw, in the lowest empty slot.
        ASSERT_TRUE(after.bet_kind == K::pass_odds || after.bet_kind == K::dont_pass_odds);
        ASSERT_EQ(static_cast<int>(i) + 1, table::first_empty_slot(was));
        odds_placed += after.bet_amount;
        continue;
      }
      ASSERT_EQ(after.bet_kind, K::none) << "a bet changed without leaving the table";
      ++settled;
      settled_stakes += before.bet_amount;
      if (before.bet_kind == K::dont_pass && has(lines, "STAND-OFF  -  Roll was 12.")) {
        stood_off += before.bet_amount;
      }
    }
    const long paid = sum_after(lines, " pays you $");
    ASSERT_EQ(settled, count(lines, " is a WINNER !") + count(lines, " is a LOSSER...") +
                           count(lines, "STAND-OFF  -  Roll was 12."))
        << lines;
    ASSERT_EQ(count(lines, " is a WINNER !"), count(lines, " pays you $"));
    ASSERT_EQ(state.wallet, was.wallet + static_cast<float>(paid + stood_off - odds_placed)) << lines;
    ASSERT_EQ(money(state), money(was) + paid + stood_off - settled_stakes) << lines;

    table::after_throw(state);
    if (state.after_roll == table::AfterRoll::clear_table) {
      for (const table::BetSlot& slot : state.slots) ASSERT_EQ(slot.bet_kind, K::none);
    }
    expect_invariants(state);
  }
};

TEST_F(RandomSession, MoneyIsConservedAndTheSlotsStayConsistent) {
  state.wallet = 3000;
  for (int step = 0; step < 20000; ++step) {
    table::start_turn(state);
    if (state.bets_left == table::slot_count && state.wallet < table::min_stake) state.wallet += 3000;
    for (int bets = pick(0, 2); bets > 0 && state.bets_left > 0 && state.wallet >= table::min_stake; --bets) {
      ASSERT_NO_FATAL_FAILURE(place_random_bet());
    }
    if (pick(0, 19) == 0) {
      const long before = money(state);
      table::remove_bets(terminal, state);
      ASSERT_EQ(money(state), before);
      ASSERT_NO_FATAL_FAILURE(expect_invariants(state));
    }
    ASSERT_NO_FATAL_FAILURE(throw_and_settle()) << "throw " << step;
  }
}

}  // namespace
}  // namespace table_test
