// The sysop's figures from DICEY.DB: the top shooters, the longest hands, and the money
// by bet kind with the house's take beside what the table's die predicts, overall and
// per day.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/database.h"

namespace history {

struct Shooter {
  std::string player;
  long hands = 0;
  long points = 0;  // points made
  long throws = 0;
  long longest = 0;  // rolls in the longest hand
};

struct LongHand {
  std::string player;
  std::int64_t visit = 0;
  long hand = 0;
  long rolls = 0;
};

struct KindMoney {
  std::string day;  // "overall", or YYYY-MM-DD of the visits' start
  std::string kind;
  long bets = 0;
  long staked = 0;
  long returned = 0;
  double predicted_take = 0;  // what the die gives the house on these stakes on average

  long take() const { return staked - returned; }
};

struct Report {
  std::vector<Shooter> shooters;  // the ten with the most points made
  std::vector<LongHand> longest;  // the ten longest hands
  std::vector<KindMoney> money;   // overall first, then day by day
};

Report build_report(Database& db);

}  // namespace history
