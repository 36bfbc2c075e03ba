// The die rounds 6u + 1 to the nearest whole number, a half to the even neighbour,
// and counts the 7 that u above 11/12 gives as a 6. It is re-seeded from the clock
// before every die; the random source keeps two seeds of one reading independent.
#include "table/dice.h"

#include <algorithm>
#include <limits>

#include "platform/text/number_text.h"
#include "table/bet_amount.h"
#include "table/dice_faces.h"
#include "table/table_numbers.h"
#include "table/table_output.h"

namespace table {
namespace {

const std::string second_die_indent(8, ' ');

}  // namespace

std::int16_t throw_die(term::Talk& talk, platform::RandomSource& random) {
  random.seed(to_single(talk.now()));
  const std::int16_t face = to_int16_nearest(6 * random.next() + 1);
  // u below 1 gives at most 7, which counts as 6; a source that strays outside [0, 1)
  // still gives a face.
  return std::clamp<std::int16_t>(face, 1, 6);
}

void throw_dice(term::Talk& talk, platform::RandomSource& random, TableState& state) {
  throw_dice(talk, state, [&](int) { return throw_die(talk, random); });
}

void throw_dice(term::Talk& talk, TableState& state, const std::function<std::int16_t(int)>& draw) {
  state.first_die = draw(1);
  draw_face(talk, state.first_die, term::Colour::green, "");
  state.second_die = draw(2);
  state.dice_total = static_cast<std::int16_t>(state.first_die + state.second_die);
  draw_face(talk, state.second_die, term::Colour::red, second_die_indent);
  blank_line(talk);
  show(talk, term::Colour::blue, "      Outcome [" + platform::trimmed(state.dice_total) + "]");
  // Held at the top of its range: a round that long must still not wrap to a come-out.
  if (state.roll_count < std::numeric_limits<std::int16_t>::max()) ++state.roll_count;
  if (state.roll_count == 1) come_out_step(talk, state);
}

void come_out_natural(term::Talk& talk, TableState& state) {
  if (state.dice_total == 7 || state.dice_total == 11) {
    blank_line(talk);
    state.come_out_result = ComeOutResult::decided;
  } else {
    state.come_out_result = ComeOutResult::craps;
    show(talk, "        DICEY !");
  }
}

void come_out_step(term::Talk& talk, TableState& state) {
  switch (state.dice_total) {
    case 2:
    case 3:
    case 7:
    case 11:
    case 12:
      come_out_natural(talk, state);
      return;
    default:
      state.point = state.dice_total;
      show(talk, "   Come-Out Roll [" + platform::trimmed(state.point) + "]");
      offer_free_odds(talk, state);
  }
}

}  // namespace table
