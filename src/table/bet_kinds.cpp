// The table of the thirty kinds, in code order, and the free-odds rates by point.
// The static checks tie the rows to the code arithmetic of bet_kinds.h.
#include "table/bet_kinds.h"

#include <cassert>

namespace table {
namespace {

using F = Family;
using K = BetKind;

// clang-format off
constexpr std::array<KindInfo, kind_count> kinds{{
  // kind, name, family, number, listing row, title, odds; the one-roll bets add the totals they win on.
  {K::pass_line,       "pass_line",       F::pass_line,       0, "  on PASS LINE",               "[ PASS ]",                   even_money},
  {K::pass_odds,       "pass_odds",       F::pass_odds,       0, "  on PASS - free odds",        "[ PASS - FREE ODDS ]",       {}},
  {K::dont_pass,       "dont_pass",       F::dont_pass,       0, "  on DON'T PASS",              "[ DON'T PASS ]",             even_money},
  {K::dont_pass_odds,  "dont_pass_odds",  F::dont_pass_odds,  0, "  on DON'T PASS - free odds",  "[ DON'T PASS - FREE ODDS ]", {}},
  {K::field,           "field",           F::one_roll,        0, "  on FIELD",                   "[ Field Bet ]",              {},
   {{{2, two_to_one}, {12, two_to_one},
     {3, even_money}, {4, even_money}, {9, even_money}, {10, even_money}, {11, even_money}}}},
  {K::to_win_4,        "to_win_4",        F::to_win,          4, " [ Bet to Win ] - # 4",        "[ Bet to WIN ]",             {9, 5}},
  {K::to_win_5,        "to_win_5",        F::to_win,          5, " [ Bet to Win ] - # 5",        "[ Bet to WIN ]",             {7, 5}},
  {K::to_win_6,        "to_win_6",        F::to_win,          6, " [ Bet to Win ] - # 6",        "[ Bet to WIN ]",             {6, 5}},
  {K::to_win_8,        "to_win_8",        F::to_win,          8, " [ Bet to Win ] - # 8",        "[ Bet to WIN ]",             {6, 5}},
  {K::to_win_9,        "to_win_9",        F::to_win,          9, " [ Bet to Win ] - # 9",        "[ Bet to WIN ]",             {7, 5}},
  {K::to_win_10,       "to_win_10",       F::to_win,         10, " [ Bet to Win ] - # 10",       "[ Bet to WIN ]",             {9, 5}},
  {K::to_lose_4,       "to_lose_4",       F::to_lose,         4, " [ Bet to Lose ] - # 4",       "[ Bet to LOSE ]",            {5, 11}},
  {K::to_lose_5,       "to_lose_5",       F::to_lose,         5, " [ Bet to Lose ] - # 5",       "[ Bet to LOSE ]",            {5, 8}},
  {K::to_lose_6,       "to_lose_6",       F::to_lose,         6, " [ Bet to Lose ] - # 6",       "[ Bet to LOSE ]",            {4, 5}},
  {K::to_lose_8,       "to_lose_8",       F::to_lose,         8, " [ Bet to Lose ] - # 8",       "[ Bet to LOSE ]",            {4, 5}},
  {K::to_lose_9,       "to_lose_9",       F::to_lose,         9, " [ Bet to Lose ] - # 9",       "[ Bet to LOSE ]",            {5, 8}},
  {K::to_lose_10,      "to_lose_10",      F::to_lose,        10, " [ Bet to Lose ] - # 10",      "[ Bet to LOSE ]",            {5, 11}},
  {K::big_6,           "big_6",           F::big,             6, "  on BIG 6",                   "[ BIG 6 ]",                  even_money},
  {K::big_8,           "big_8",           F::big,             8, "  on BIG 8",                   "[ BIG 8 ]",                  even_money},
  {K::next_dicey,      "next_dicey",      F::one_roll,        0, "  on NEXT ROLL - DICEY",       "[ DICEY ]",                  {},
   {{{2, {7, 1}}, {3, {7, 1}}, {12, {7, 1}}}}},
  {K::next_horn,       "next_horn",       F::one_roll,        0, "  on NEXT ROLL - Horn Bet",    "[ HORN BET ]",               {},
   {{{2, {27, 4}}, {12, {27, 4}}, {3, {3, 1}}, {11, {3, 1}}}}},
  {K::next_seven,      "next_seven",      F::one_roll,        0, "  on NEXT ROLL - SEVEN",       "[ SEVEN ]",                  {},
   {{{7, {4, 1}}}}},
  {K::next_eleven,     "next_eleven",     F::one_roll,        0, "  on NEXT ROLL - ELEVEN",      "[ ELEVEN ]",                 {},
   {{{11, {14, 1}}}}},
  {K::next_three,      "next_three",      F::one_roll,        0, "  on NEXT ROLL - THREE",       "[ THREE ]",                  {},
   {{{3, {14, 1}}}}},
  {K::next_boxcars,    "next_boxcars",    F::one_roll,        0, "  on NEXT ROLL - Boxcars",     "[ BOXCARS ]",                {},
   {{{12, {29, 1}}}}},
  {K::next_snake_eyes, "next_snake_eyes", F::one_roll,        0, "  on NEXT ROLL - Snake Eyes",  "[ SNAKE EYES ]",             {},
   {{{2, {29, 1}}}}},
  {K::doubles_2,       "doubles_2",       F::doubles,         2, "  on DOUBLES - # 2",           "[ DOUBLES - #2 ]",           {7, 1}},
  {K::doubles_3,       "doubles_3",       F::doubles,         3, "  on DOUBLES - # 3",           "[ DOUBLES - #3 ]",           {9, 1}},
  {K::doubles_4,       "doubles_4",       F::doubles,         4, "  on DOUBLES - # 4",           "[ DOUBLES - #4 ]",           {9, 1}},
  {K::doubles_5,       "doubles_5",       F::doubles,         5, "  on DOUBLES - # 5",           "[ DOUBLES - #5 ]",           {7, 1}},
}};
// clang-format on

constexpr const KindInfo& row(BetKind kind) {
  return kinds[static_cast<std::size_t>(code(kind) - 1)];
}

constexpr bool rows_in_code_order() {
  for (int c = 1; c <= kind_count; ++c) {
    if (code(kinds[static_cast<std::size_t>(c - 1)].kind) != c) return false;
  }
  return true;
}

constexpr bool box_codes_agree() {
  for (int n : {4, 5, 6, 8, 9, 10}) {
    if (row(to_win_kind(n)).family != Family::to_win || row(to_win_kind(n)).number != n) return false;
    if (row(to_lose_kind(n)).family != Family::to_lose || row(to_lose_kind(n)).number != n) return false;
  }
  for (int face = 2; face <= 5; ++face) {
    if (row(doubles_kind(face)).family != Family::doubles || row(doubles_kind(face)).number != face)
      return false;
  }
  return next_roll_kind(1) == BetKind::next_dicey && next_roll_kind(7) == BetKind::next_snake_eyes;
}

static_assert(rows_in_code_order());
static_assert(box_codes_agree());

}  // namespace

const KindInfo& kind_info(BetKind kind) {
  assert(code(kind) >= 1 && code(kind) <= kind_count);
  return row(kind);
}

Odds pass_odds_for(int point) {
  switch (point) {
    case 4:
    case 10:
      return {2, 1};
    case 5:
    case 9:
      return {3, 2};
    default:
      assert(point == 6 || point == 8);
      return {6, 5};
  }
}

Odds dont_pass_odds_for(int point) {
  switch (point) {
    case 4:
    case 10:
      return {1, 2};
    case 5:
    case 9:
      return {2, 3};
    default:
      assert(point == 6 || point == 8);
      return {5, 6};
  }
}

}  // namespace table
