// The command loop. The command is the last character of the answer, in lower case,
// so "xt" throws and "ts" lists; an empty answer throws. With five bets on the table
// only a throw and the listing are carried out.
#include "table/table.h"

#include <cctype>

#include "platform/text/number_text.h"
#include "table/bet_listing.h"
#include "table/bet_placement.h"
#include "table/dice.h"
#include "table/settlement.h"
#include "table/table_output.h"
#include "term/visit_end.h"

namespace table {
namespace {

using term::Colour;

bool bet_letter(char letter) {
  return letter >= 'a' && letter <= 'i';
}

Made made_by(const TableState& state, float point_before) {
  if (state.roll_count == 1) {
    switch (state.dice_total) {
      case 7:
      case 11:
        return Made::natural;
      case 2:
      case 3:
      case 12:
        return Made::craps;
      default:
        return Made::point_set;
    }
  }
  if (state.dice_total == point_before) return Made::point_made;
  return state.dice_total == 7 ? Made::seven_out : Made::nothing;
}

}  // namespace

Table::Table(term::Talk& talk, platform::RandomSource& random) : talk_(talk), random_(random) {}

void Table::command_loop() {
  table_reset(state);
  round_reset(state);
  while (turn()) {
  }
}

bool Table::turn() {
  // The blank line shows anything a dialogue left in the output line.
  blank_line(talk_);
  start_turn(state);
  if (loss_floor_) stop_at_loss_floor();
  if (state.bets_left == slot_count && state.wallet < state.limits.min_stake) {
    show(talk_, Colour::red, "Yur outa CASH !   Return ASAP !!!");
    throw OutOfCash{};
  }
  show_panel();

  const std::string& reply = ask(talk_, Colour::cyan, "Select Bet  or  (?)  > ");
  const char letter =
      reply.empty() ? 't' : static_cast<char>(std::tolower(static_cast<unsigned char>(reply.back())));

  const bool looks = letter == 's' || (letter == 'l' && history_view_ != nullptr);
  if (state.bets_left == 0 && letter != 't' && !looks) {
    show(talk_, Colour::red, "Only 5 bets are allowed  -  Please (T)hrow the dice.");
    return true;
  }
  blank_line(talk_);
  if (state.wallet < state.limits.min_stake && bet_letter(letter)) {
    show(talk_, Colour::red, "You don't have enough cash to make another bet !");
    return true;
  }

  switch (letter) {
    case 't':
      throw_and_settle();
      return true;
    case '?':
      show_help_file(help_file);
      return true;
    case 'o':
      show_help_file(information_file);
      return true;
    case 'r':
      remove_bets(talk_, state);
      return true;
    case 'l':
      if (history_view_ == nullptr) break;
      for (const std::string& text : history_view_->history_lines()) show(talk_, Colour::white, text);
      return true;
    case 's':
      show_bets(talk_, state);
      return true;
    case 'q':
      // A pass line bet stays with the table once the dice have rolled in its cycle.
      record_forfeits([this](const BetSlot& slot) {
        return state.roll_count > 0 && slot.bet_kind == BetKind::pass_line;
      });
      refund_bets(state);
      end_hand();
      return false;
    default:
      if (bet_letter(letter)) {
        place(letter);
        return true;
      }
      break;
  }
  blank_line(talk_);
  show(talk_, Colour::red, "Try Again. . .");
  blank_line(talk_);
  return true;
}

void Table::stop_at_loss_floor() {
  double held = state.wallet;
  for (const BetSlot& slot : state.slots) held += slot.bet_amount;
  if (held > *loss_floor_) return;
  show(talk_, Colour::red, loss_line_);
  // The house stops the game, so it keeps no stake it has not won, a pass line
  // behind its point included.
  state.wallet = static_cast<float>(held);
  table_reset(state);
  end_hand();
  throw LossLimitReached{};
}

void Table::throw_and_settle() {
  const float point_before = state.point;
  if (hand_dice_ == nullptr) {
    throw_dice(talk_, random_, state);
  } else {
    if (hand_throws_ == 0) {
      show(talk_, Colour::white, hand_dice_->begin_hand());
      blank_line(talk_);
    }
    const int number = ++hand_throws_;
    throw_dice(talk_, state, [&](int die) { return hand_dice_->die(number, die); });
  }
  const Made made = made_by(state, point_before);
  if (recorder_ != nullptr) recorder_->thrown({state.first_die, state.second_die, point_before, made});
  settle_bets(talk_, state, recorder_);
  // The bets a seven-out clears are lost as surely as those settled one by one.
  if (state.after_roll == AfterRoll::clear_table) record_forfeits([](const BetSlot&) { return true; });
  if (made == Made::seven_out) end_hand();
  after_throw(state);
}

template <typename Forfeited>
void Table::record_forfeits(Forfeited forfeited) {
  if (recorder_ == nullptr) return;
  for (const BetSlot& slot : state.slots) {
    if (slot.bet_kind != BetKind::none && forfeited(slot))
      recorder_->settled({slot.bet_kind, slot.bet_amount, 0, Result::lost});
  }
}

void Table::end_hand() {
  if (hand_dice_ == nullptr || hand_throws_ == 0) return;
  hand_throws_ = 0;
  show(talk_, Colour::white, hand_dice_->end_hand());
}

void Table::place(char letter) {
  using Placement = void (*)(term::Talk&, TableState&);
  static constexpr Placement placements[] = {
      place_to_win,    place_to_lose, place_field, place_pass_line, place_dont_pass,
      place_next_roll, place_doubles, place_big_6, place_big_8,
  };
  placements[letter - 'a'](talk_, state);
}

void Table::show_panel() {
  const auto line = [this](const char* label, const std::string& value) {
    talk_.set_colour(Colour::cyan);
    talk_.show_text(label);
    show(talk_, Colour::red, value);
  };
  blank_line(talk_);
  line("In Your Wallet  > $", platform::trimmed(state.wallet));
  line("Number of Bets  >  ", platform::trimmed(slot_count - state.bets_left));
  line("Number of Rolls >  ", platform::trimmed(state.roll_count));
  line("Current   Point >  ", platform::trimmed(state.point));
  if (history_view_ != nullptr) line("Table History   >  ", "(L)");
  blank_line(talk_);
}

void Table::show_help_file(const char* name) {
  talk_.show_file(name);
}

}  // namespace table
