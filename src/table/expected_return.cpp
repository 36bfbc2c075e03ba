// The bet's worth in each state of the round (a come-out, or a point waiting) is solved
// by iterating the one-throw step until it no longer moves; every state reaches a
// decision with a chance of at least 1/6 a throw, so the error shrinks by that each time.
#include "table/expected_return.h"

#include <array>
#include <cmath>

#include "table/verdict.h"

namespace table {
namespace {

// State 0 is a come-out; 1 to 10 a point of that number waiting.
using Worth = std::array<double, 11>;

Worth step(BetKind kind, const Worth& worth) {
  Worth next{};
  for (int state = 0; state <= 10; ++state) {
    double sum = 0;
    for (int a = 1; a <= 6; ++a) {
      for (int b = 1; b <= 6; ++b) {
        const int total = a + b;
        const bool come_out = state == 0;
        Round round;
        round.roll_count = come_out ? 1 : 2;
        round.point = static_cast<float>(state);
        const bool decided_now =
            come_out && (total == 2 || total == 3 || total == 7 || total == 11 || total == 12);
        if (come_out) {
          if (decided_now) {
            round.come_out_result = total == 7 || total == 11 ? ComeOutResult::decided : ComeOutResult::craps;
          } else {
            round.point = static_cast<float>(total);
          }
        }
        const Throw dice{static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                         static_cast<std::int16_t>(total)};
        const Verdict verdict = verdict_for(kind, dice, round);
        double value = 0;
        switch (verdict.outcome) {
          case Outcome::wins:
            value =
                static_cast<double>(verdict.odds.odds_num + verdict.odds.odds_den) / verdict.odds.odds_den;
            break;
          case Outcome::loses:
            value = 0;
            break;
          case Outcome::stand_off:
            value = 1;
            break;
          case Outcome::stands:
            if (!come_out && total == 7) {
              value = 0;  // the seven-out clears the table
            } else if (verdict.decides_line || decided_now || (!come_out && total == state)) {
              value = worth[0];
            } else {
              value = worth[static_cast<std::size_t>(come_out ? total : state)];
            }
            break;
        }
        sum += face_chance(a) * face_chance(b) * value;
      }
    }
    next[static_cast<std::size_t>(state)] = sum;
  }
  return next;
}

}  // namespace

double face_chance(int face) {
  if (face == 1) return 1.0 / 12;
  if (face == 6) return 1.0 / 4;
  return 1.0 / 6;
}

double expected_return(BetKind kind) {
  Worth worth{};
  for (int i = 0; i < 2000; ++i) {
    const Worth next = step(kind, worth);
    double moved = 0;
    for (std::size_t s = 0; s < worth.size(); ++s) moved = std::fmax(moved, std::fabs(next[s] - worth[s]));
    worth = next;
    if (moved < 1e-15) break;
  }
  return worth[0];
}

}  // namespace table
