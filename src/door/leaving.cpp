// Leaving the door: the wallet saved and the high rollers rebuilt when the visit had
// started, PCBOARD.SYS written back with the display flag, the leaving line and the
// pauses, which nobody waits out when nobody could read the lines; and the sysop's
// F8, which sends the caller back from wherever the door was.
#include "door/visit.h"

namespace door {
namespace {

constexpr const char* sign_off_frame = "     +--------------------------------------+";
constexpr const char* sign_off_title = "     | Home of DICEY DOOR  -  Tallowood BBS |";
constexpr const char* sign_off_rule = "     |--------------------------------------|";
// The operator's own line of the box: exactly 36 characters between the frames.
constexpr const char* sign_off_operator = "   Play money only - come back soon ";
static_assert(std::char_traits<char>::length(sign_off_operator) == 36);

}  // namespace

void Visit::leave_door() {
  terminal_.disable_sysop_return();
  if (door_.visit_started && account_ && account_->is_open()) {
    attempt(Place::saving, [this] {
      // Only a record that was found or made has a place in the file to go back to.
      if (account_->record_no() == 0) return;
      account_->save_account(table_.state.wallet, platform::date_text(terminal_.clock().today()));
      door_.wallet_kept = table_.state.wallet;
    });
    attempt(Place::high_rollers, [this] {
      account_->update_high_rollers(terminal_.files().resolve("hicard.scr"),
                                    [this] { terminal_.show_line(); });
    });
    account_->close();
    attempt(Place::sign_off, [this] {
      const std::string box[] = {sign_off_frame, sign_off_title, sign_off_rule,
                                 std::string("     | ") + sign_off_operator + " |", sign_off_frame};
      for (const std::string& line : box) {
        terminal_.color_white();
        terminal_.set_output_line(line);
        terminal_.show_line();
      }
      for (int i = 0; i < 3; ++i) terminal_.show_line();
      pause_for_reader(1.0);
    });
  }

  attempt(Place::caller_record_back, [this] { write_back_sys_record(); });

  attempt(Place::leaving_lines, [this] {
    terminal_.show_line();
    terminal_.color_blue();
    terminal_.set_output_line("          Leaving The " + door_.program_name + " table...");
    terminal_.show_line();
    terminal_.show_line();
    terminal_.show_line();
    pause_for_reader(2.5);
  });
}

void Visit::pause_for_reader(double seconds) {
  if (machine_.has_console || terminal_.port_open()) {
    terminal_.pause(seconds);
  } else {
    terminal_.present();
  }
}

void Visit::write_back_sys_record() {
  if (!door_.sys_record) return;
  door_.sys_record->set_field(sys::display, terminal_.display_on() ? "-1" : " 0");
  terminal_.files().write_in_place(door_.sys_path, 0, door_.sys_record->bytes());
}

void Visit::return_to_pcboard() {
  terminal_.set_output_line("");
  terminal_.clear_current_colour();
  terminal_.show_line();
  terminal_.show_line();
  terminal_.color_white();
  terminal_.set_output_line(std::string(30, ' ') + "Returning to PCBoard");
  terminal_.show_line();
}

}  // namespace door
