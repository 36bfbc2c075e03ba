// What the table tells whoever keeps its history: each throw as the caller saw it, then
// each bet it settled, in that order. The table never waits on a recorder's answer and
// a recorder never throws into the game.
#pragma once

#include <cstdint>

#include "table/bet_kinds.h"

namespace table {

// What a throw decided about the line.
enum class Made : std::int8_t {
  nothing,    // a roll on the point that was neither the point nor 7
  natural,    // 7 or 11 on the come-out
  craps,      // 2, 3 or 12 on the come-out
  point_set,  // 4, 5, 6, 8, 9 or 10 on the come-out
  point_made,
  seven_out,
};

const char* made_name(Made made);

struct ThrowEvent {
  std::int16_t first_die = 0;
  std::int16_t second_die = 0;
  float point_before = 0;  // 0 on a come-out
  Made made = Made::nothing;
};

enum class Result : std::int8_t { won, lost, stand_off };

const char* result_name(Result result);

struct SettlementEvent {
  BetKind kind = BetKind::none;
  std::int16_t stake = 0;
  long returned = 0;  // what went back to the wallet, stake included: 0 when lost
  Result result = Result::lost;
};

class ThrowRecorder {
 public:
  virtual ~ThrowRecorder() = default;
  virtual void thrown(const ThrowEvent& event) = 0;
  virtual void settled(const SettlementEvent& event) = 0;
};

}  // namespace table
