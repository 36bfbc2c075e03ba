// The thirty kinds of bet: the 16-bit code kept in a slot, the kind's name, the row the
// bet listing shows, the title its settlement lines carry, and the odds it is paid at.
// The codes are arithmetic (to win on n is 2 + n below 7 and 1 + n above, and so on);
// that arithmetic lives only here, and the table below is checked against it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace table {

enum class BetKind : std::int16_t {
  none = 0,
  pass_line = 1,
  pass_odds,
  dont_pass,
  dont_pass_odds,
  field,
  to_win_4,
  to_win_5,
  to_win_6,
  to_win_8,
  to_win_9,
  to_win_10,
  to_lose_4,
  to_lose_5,
  to_lose_6,
  to_lose_8,
  to_lose_9,
  to_lose_10,
  big_6,
  big_8,
  next_dicey,
  next_horn,
  next_seven,
  next_eleven,
  next_three,
  next_boxcars,
  next_snake_eyes,
  doubles_2,
  doubles_3,
  doubles_4,
  doubles_5,
};

constexpr int kind_count = 30;

constexpr std::int16_t code(BetKind kind) {
  return static_cast<std::int16_t>(kind);
}
constexpr BetKind kind_of(std::int16_t code) {
  return static_cast<BetKind>(code);
}

// Paid odds_num to odds_den: the stake comes back with odds_num / odds_den of it.
struct Odds {
  std::int16_t odds_num = 0;
  std::int16_t odds_den = 1;
};

constexpr Odds even_money{1, 1};
constexpr Odds two_to_one{2, 1};

// How a kind is settled; the line kinds and the doubles are decisions of their own,
// the others follow from the number and the odds in their row.
enum class Family : std::int8_t {
  pass_line,
  pass_odds,
  dont_pass,
  dont_pass_odds,
  one_roll,  // the field and the next-roll bets: paid on the totals listed, else taken
  to_win,    // stands on the come-out; paid on its number, taken on 7
  to_lose,   // paid on 7, taken on its number
  big,       // paid even money on its number, taken on 7
  doubles,   // paid when both dice show its number, taken on 7 or its total made otherwise
};

struct WinningTotal {
  std::int16_t total = 0;  // 0 ends the list
  Odds odds;
};

struct KindInfo {
  BetKind kind;
  std::string_view name;
  Family family;
  std::int16_t number;                 // the box number, the big number or the doubles face; else 0
  std::string_view listing;            // the bet listing's row after "$" and the stake
  std::string_view bet_title;          // the title in the settlement lines
  Odds odds;                           // what a winner is paid at, where no point or total decides it
  std::array<WinningTotal, 7> wins{};  // one-roll bets only
};

// The row of a kind, 1 to 30.
const KindInfo& kind_info(BetKind kind);

// Free odds are paid by the point they stand behind.
Odds pass_odds_for(int point);
Odds dont_pass_odds_for(int point);

// The code arithmetic. Box numbers are 4, 5, 6, 8, 9 and 10; 7 has no code.
constexpr BetKind to_win_kind(int number) {
  return kind_of(static_cast<std::int16_t>(number < 7 ? 2 + number : 1 + number));
}
constexpr BetKind to_lose_kind(int number) {
  return kind_of(static_cast<std::int16_t>(number < 7 ? 8 + number : 7 + number));
}
// The next-roll menu choices 1 to 7.
constexpr BetKind next_roll_kind(int choice) {
  return kind_of(static_cast<std::int16_t>(19 + choice));
}
// Doubles of 2, 3, 4 or 5.
constexpr BetKind doubles_kind(int face) {
  return kind_of(static_cast<std::int16_t>(25 + face));
}

}  // namespace table
