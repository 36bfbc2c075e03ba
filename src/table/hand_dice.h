// Dice thrown hand by hand from something other than the table's random source: the
// door's sealed dice. A hand begins with the first throw after a seven-out (or the
// visit's first) and ends with a seven-out or the caller's "q"; each begins and ends
// with a line the caller is shown.
#pragma once

#include <cstdint>
#include <string>

namespace table {

class HandDice {
 public:
  virtual ~HandDice() = default;
  // The line shown before the hand's first throw.
  virtual std::string begin_hand() = 0;
  // Die `die` (1 or 2) of throw `number` (1 up) of the hand under way.
  virtual std::int16_t die(int number, int die) = 0;
  // The line shown once the hand is over.
  virtual std::string end_hand() = 0;
};

}  // namespace table
