// Leaving the door: the wallet saved and the high rollers rebuilt when the visit had
// started, PCBOARD.SYS written back with the display flag, the leaving line and the
// pauses, which nobody waits out when nobody could read the lines; the sysop's F8,
// which sends the caller back from wherever the door was; and the close-down, which
// logs and leaves the line raised for the BBS.
#include "door/leaving.h"

#include <algorithm>
#include <string_view>

namespace door {
namespace {

constexpr const char* sign_off_frame = "     +--------------------------------------+";
constexpr const char* sign_off_title = "     | Home of DICEY DOOR  -  Tallowood BBS |";
constexpr const char* sign_off_rule = "     |--------------------------------------|";
// The operator's own line of the box: exactly 36 characters between the frames.
constexpr const char* sign_off_operator = "   Play money only - come back soon ";
static_assert(std::char_traits<char>::length(sign_off_operator) == 36);
constexpr int sign_off_margin = 5;
constexpr int sign_off_width = 40;  // the frame alone

void save_and_sign_off(Session& session, FailureTrap& trap, VisitRecord& record,
                       accounts::AccountFile& account) {
  term::Terminal& terminal = session.terminal();
  trap.step(Place::saving, [&] {
    // Only a record that was found or made has a place in the file to go back to.
    if (account.record_no() == 0) return;
    // The file may keep another wallet than the visit's own: the same player's
    // result on another node, or the sysop's change, stays in it.
    record.wallet_saved(
        account.save_account(session.table().state.wallet, platform::date_text(terminal.clock().today())));
  });
  trap.step(Place::high_rollers, [&] {
    account.update_high_rollers(session.files().resolve("hicard.scr"), [&] { terminal.show_line(); });
  });
  account.close();
  trap.step(Place::sign_off, [&] {
    const std::string box[] = {sign_off_frame, sign_off_title, sign_off_rule,
                               std::string("     | ") + sign_off_operator + " |", sign_off_frame};
    // A screen narrower than the box with its margin gives up margin, never frame.
    const int margin = std::clamp(terminal.caller_screen().columns - sign_off_width, 0, sign_off_margin);
    for (const std::string& line : box) {
      terminal.color_white();
      terminal.set_output_line(
          std::string_view(line).substr(static_cast<std::size_t>(sign_off_margin - margin)));
      terminal.show_line();
    }
    for (int i = 0; i < 3; ++i) terminal.show_line();
    session.pause_for_reader(1.0);
  });
}

}  // namespace

void leave_door(Session& session, FailureTrap& trap, VisitRecord& record) {
  term::Terminal& terminal = session.terminal();
  terminal.disable_sysop_return();
  accounts::AccountFile* account = session.account();
  if (session.visit_started() && account != nullptr && account->is_open()) {
    save_and_sign_off(session, trap, record, *account);
  }

  trap.step(Place::caller_record_back, [&] { session.write_back_caller_record(); });

  trap.step(Place::leaving_lines, [&] {
    terminal.show_line();
    terminal.color_blue();
    terminal.set_output_line("          Leaving The " + session.program_name() + " table...");
    terminal.show_line();
    terminal.show_line();
    terminal.show_line();
    session.pause_for_reader(2.5);
  });
}

void return_to_pcboard(Session& session) {
  term::Terminal& terminal = session.terminal();
  terminal.set_output_line("");
  terminal.clear_current_colour();
  terminal.show_line();
  terminal.show_line();
  terminal.color_white();
  terminal.set_output_line(std::string(30, ' ') + "Returning to PCBoard");
  terminal.show_line();
}

void close_down(Session& session, FailureTrap& trap, VisitRecord& record) {
  term::Terminal& terminal = session.terminal();
  platform::Clock& clock = session.machine().devices.clock;
  if (trap.code() != 0) {
    trap.step(Place::error_log, [&] {
      const std::string line = trap.error_log_line(session.program_name(), platform::date_text(clock.today()),
                                                   platform::time_text(clock.seconds_since_midnight()));
      session.files().append_line("DOORPCH.ERR", line);
    });
  }

  // The line object keeps no registers once closed, so the status is read and DTR
  // raised while it is still there; with HUPCL cleared, closing leaves DTR alone.
  int modem_status = 0xFF;
  if (platform::SerialLine* line = session.line()) {
    trap.step(Place::line_close, [&] {
      if (!session.register_chosen()) return;
      modem_status = line->modem_status();
      line->set_modem_control(line->modem_control() | platform::mcr_dtr);
    });
    trap.step(Place::line_close, [&] {
      terminal.attach_line(nullptr);
      line->close();
    });
    session.drop_line();
  }
  if (!terminal.local_mode() && session.register_chosen() && modem_status < platform::carrier_threshold) {
    terminal.show_local_line("");
    terminal.show_local_line("No Carrier  -  Recycling...");
    terminal.color_yellow();
  }
  terminal.present();
  // Last, so that a close-down which fails before it and is run again after the report
  // still gives the visit one line, naming that failure.
  record.write(session.files(), clock, trap.code());
}

}  // namespace door
