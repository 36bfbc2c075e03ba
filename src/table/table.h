// The craps table of one visit and its command loop: a panel with the wallet, the bets,
// the rolls and the point, then one command letter per turn. The loop keeps the rules
// above the single bets: five bets at most, no new bet with less than the minimum stake
// ($5 unless the house sets another) in the wallet, and the visit ends (term::LeaveDoor)
// when the wallet is below it with nothing on the table.
#pragma once

#include "platform/os/random_source.h"
#include "table/table_state.h"
#include "term/terminal.h"
#include "term/visit_end.h"

namespace table {

// The screens behind "?" and "o"; the door names a failure by the one on show.
inline constexpr const char* help_file = "DICEY.HLP";
inline constexpr const char* information_file = "DICEY.INF";

// The visit ends because the wallet cannot cover the smallest stake; the door tells it
// apart from the other ways of leaving only for its visit log.
struct OutOfCash : term::LeaveDoor {};

class Table {
 public:
  Table(term::Terminal& terminal, platform::RandomSource& random);

  TableState state;  // the door sets the wallet from the player's account before the loop

  // Returns only after "q", with the stakes refunded into state.wallet.
  void command_loop();

 private:
  // One turn from its panel to its command; false once the player has quit.
  bool turn();
  void place(char letter);
  void show_panel();
  void show_help_file(const char* name);

  term::Terminal& terminal_;
  platform::RandomSource& random_;
};

}  // namespace table
