// Every sealed throw in DICEY.DB thrown again from its hand's secret: the secret must
// give the seal the caller saw, and the dice the rows keep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/database.h"

namespace history {

struct Verification {
  long throws_checked = 0;
  long visits_checked = 0;
  std::vector<std::string> faults;     // one line per throw or hand that does not match
  std::vector<std::int64_t> unsealed;  // visits with throws but no sealed hand
};

// The throws of `visit`, or of every visit with sealed hands.
Verification verify_throws(Database& db, std::optional<std::int64_t> visit);

}  // namespace history
