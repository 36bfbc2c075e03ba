// The nine placement dialogues. A line bet (pass line or don't pass) may be on the
// table once per come-out cycle, flagged by line_bet; don't pass is refused as soon as
// a point stands, pass line is not.
#include "table/bet_placement.h"

#include <cstdint>

#include "platform/text/number_text.h"
#include "table/bet_amount.h"
#include "table/table_numbers.h"
#include "table/table_output.h"

namespace table {
namespace {

using term::Colour;

constexpr std::string_view next_roll_menu[] = {
    "[1] DICEY       (2,3,12)",
    "[2] Horn bet    (2,3,11,12)",
    "[3] Seven",
    "[4] Eleven",
    "[5] Three",
    "[6] Boxcars",
    "[7] Snake eyes",
};

// A box number typed longer than this is asked again without a word.
constexpr std::size_t longest_box_answer = 3;

// True when a line bet already stops another one; says so when it is on.
bool line_bet_on(term::Talk& talk, const TableState& state) {
  if (state.line_bet) show(talk, Colour::white, "You have a LINE bet on the table.");
  return state.line_bet;
}

void place_line_bet(term::Talk& talk, TableState& state, BetKind kind) {
  if (place_bet(talk, state, kind)) state.line_bet = true;
}

void show_next_roll_menu(term::Talk& talk) {
  blank_line(talk);
  for (std::string_view line : next_roll_menu) show(talk, Colour::white, std::string(line));
  blank_line(talk);
}

}  // namespace

bool place_bet(term::Talk& talk, TableState& state, BetKind kind) {
  const StakeEntry entry = ask_bet_amount(talk, state);
  if (entry.entered_amount == 0) return false;
  --state.bets_left;
  slot_at(state, entry.free_slot) = BetSlot{kind, to_int16_nearest(entry.entered_amount)};
  return true;
}

std::optional<BetKind> ask_box_number(term::Talk& talk, BetKind (*kind_for)(int)) {
  for (;;) {
    const std::string& reply = ask(talk, Colour::white, "Select  4 - 5 - 6 - 8 - 9 - 10  > ");
    if (reply.empty()) return std::nullopt;
    if (reply.size() > longest_box_answer) continue;
    std::int16_t number = 0;
    const bool fits = platform::to_int16_whole(platform::number_value(reply), number);
    if (!fits || number < 4 || number > 10 || number == 7) {
      show(talk, Colour::red, "Sober up and pay attention !");
      continue;
    }
    return kind_for(number);
  }
}

void place_to_win(term::Talk& talk, TableState& state) {
  show(talk, "BET TO WIN");
  if (const auto kind = ask_box_number(talk, to_win_kind)) place_bet(talk, state, *kind);
}

void place_to_lose(term::Talk& talk, TableState& state) {
  show(talk, "BET TO LOSE");
  if (const auto kind = ask_box_number(talk, to_lose_kind)) place_bet(talk, state, *kind);
}

void place_field(term::Talk& talk, TableState& state) {
  show(talk, "BET ON FIELD");
  place_bet(talk, state, BetKind::field);
}

void place_pass_line(term::Talk& talk, TableState& state) {
  show(talk, "PASS LINE");
  if (line_bet_on(talk, state)) return;
  place_line_bet(talk, state, BetKind::pass_line);
}

void place_dont_pass(term::Talk& talk, TableState& state) {
  show(talk, "DON'T PASS");
  // The point is tested before the line bet.
  if (state.point > 1) {
    show(talk, Colour::red, "Illegal Bet...   A POINT has been established.");
    return;
  }
  if (line_bet_on(talk, state)) return;
  place_line_bet(talk, state, BetKind::dont_pass);
}

void place_next_roll(term::Talk& talk, TableState& state) {
  show(talk, "NEXT ROLL");
  blank_line(talk);
  for (;;) {
    const std::string& reply = ask(talk, Colour::white, "Select  (1-7) or  (?)  > ");
    if (reply.empty()) return;
    std::int16_t choice = 0;
    // "?" and every choice off the menu show the menu again.
    if (reply == "?" || !platform::to_int16_rounded(platform::number_value(reply), choice) || choice < 1 ||
        choice > 7) {
      show_next_roll_menu(talk);
      continue;
    }
    place_bet(talk, state, next_roll_kind(choice));
    return;
  }
}

void place_doubles(term::Talk& talk, TableState& state) {
  show(talk, "DOUBLES * DOUBLES");
  for (;;) {
    const std::string& reply = ask(talk, Colour::white, "Select  2 - 3 - 4 - 5  ? ");
    if (reply.empty()) return;
    std::int16_t face = 0;
    if (!platform::to_int16_rounded(platform::number_value(reply), face) || face < 2 || face > 5) continue;
    place_bet(talk, state, doubles_kind(face));
    return;
  }
}

void place_big_6(term::Talk& talk, TableState& state) {
  show(talk, "BIG 6 BET");
  blank_line(talk);
  place_bet(talk, state, BetKind::big_6);
}

void place_big_8(term::Talk& talk, TableState& state) {
  show(talk, "BIG 8 BET");
  place_bet(talk, state, BetKind::big_8);
}

}  // namespace table
