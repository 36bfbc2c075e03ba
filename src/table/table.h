// The craps table of one visit and its command loop: a panel with the wallet, the bets,
// the rolls and the point, then one command letter per turn. The loop keeps the rules
// above the single bets: five bets at most, no new bet with less than the minimum stake
// ($5 unless the house sets another) in the wallet, and the visit ends (term::LeaveDoor)
// when the wallet is below it with nothing on the table, or when the player has lost
// the house's limit for the day.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/os/random_source.h"
#include "table/hand_dice.h"
#include "table/history_view.h"
#include "table/table_state.h"
#include "table/throw_recorder.h"
#include "term/talk.h"
#include "term/visit_end.h"

namespace table {

// The screens behind "?" and "o"; the door names a failure by the one on show.
inline constexpr const char* help_file = "DICEY.HLP";
inline constexpr const char* information_file = "DICEY.INF";

// The visit ends because the wallet cannot cover the smallest stake; the door tells it
// apart from the other ways of leaving only for its visit log.
struct OutOfCash : term::LeaveDoor {};

// The visit ends because the player has lost what the house allows in a day; every
// stake on the table went back to the wallet first.
struct LossLimitReached : term::LeaveDoor {};

class Table {
 public:
  Table(term::Talk& talk, platform::RandomSource& random);

  TableState state;  // the door sets the wallet from the player's account before the loop

  // Every throw and settlement from here on is told to `recorder`; none by default.
  void set_recorder(ThrowRecorder* recorder) { recorder_ = recorder; }

  // Every hand from here on is thrown by `dice`; the random source by default.
  void set_hand_dice(HandDice* dice) { hand_dice_ = dice; }

  // "l" shows `view`'s lines, and the panel offers it; no "l" without one.
  void set_history_view(HistoryView* view) { history_view_ = view; }

  // From here on the visit ends, after `line`, once the wallet and the stakes on the
  // table come to `floor` or less; none by default.
  void set_loss_floor(double floor, std::string line) {
    loss_floor_ = floor;
    loss_line_ = std::move(line);
  }

  // Returns only after "q", with the stakes refunded into state.wallet.
  void command_loop();

 private:
  // One turn from its panel to its command; false once the player has quit.
  bool turn();
  void throw_and_settle();
  // Ends the visit when the day's loss is reached.
  void stop_at_loss_floor();
  void end_hand();
  // Tells the recorder of each bet the table keeps without settling it.
  template <typename Forfeited>
  void record_forfeits(Forfeited forfeited);
  void place(char letter);
  void show_panel();
  void show_help_file(const char* name);

  term::Talk& talk_;
  platform::RandomSource& random_;
  ThrowRecorder* recorder_ = nullptr;
  HandDice* hand_dice_ = nullptr;
  HistoryView* history_view_ = nullptr;
  int hand_throws_ = 0;  // throws of the hand under way; 0 between hands
  std::optional<double> loss_floor_;
  std::string loss_line_;
};

}  // namespace table
