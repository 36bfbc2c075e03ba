// The spine of a visit: the start-up order, then the command loop, and the driver
// that turns every way out (quit, timers, F8, a lost carrier, a failure) into the
// leaving sequence or the close-down. A failure raised once the failure report has
// begun is not reported again: the ending goes on with its next step.
#include "door/visit.h"

#include <cmath>
#include <exception>

#include "accounts/player_key.h"
#include "door/command_line.h"
#include "term/screen_geometry.h"
#include "term/visit_end.h"

namespace door {

Visit::Visit(Machine& machine, std::string argument_text)
    : terminal_(machine.devices),
      table_(terminal_, machine.random),
      machine_(machine),
      argument_text_(std::move(argument_text)) {}

void Visit::start_up_and_play() {
  place_ = Place::start_up;
  terminal_.screen().set_scroll_region(term::first_row, term::last_output_row);
  machine_.random.seed(std::floor(std::fmod(terminal_.now(), 3600.0) / 60.0));

  const CommandLine command = parse_command_line(argument_text_, names_existing_file);
  door_.config_path = command.config_path;
  door_.network_mode = command.network_mode;
  terminal_.set_network_mode(door_.network_mode);
  door_.start_time_text = platform::time_text(terminal_.now());
  terminal_.set_start_time_text(door_.start_time_text);

  read_door_files();
  door_.visit_started = true;

  door_.program_name = "DICEY";
  door_.program_version = "1.5";
  terminal_.set_program(door_.program_name, door_.program_version);
  place_ = Place::first_screen;
  terminal_.clear_screen();

  place_ = Place::account_path;
  door_.account_path = config_->read_line();
  config_.reset();

  place_ = Place::account_file;
  const std::string key = accounts::make_player_key(door_.caller_first_name, door_.caller_last_name);
  account_ = std::make_unique<accounts::AccountFile>(terminal_.files().resolve(door_.account_path),
                                                     door_.network_mode, machine_.account_lock_wait);
  place_ = Place::account_record;
  account_->open_account(key, platform::date_text(terminal_.clock().today()));
  table_.state.wallet = account_->wallet();

  place_ = Place::opening_screen;
  terminal_.show_file("OPENSCR.");

  place_ = Place::play;
  table_.command_loop();
}

void Visit::run() {
  Stage stage = Stage::play;
  std::optional<platform::RuntimeFailure> failure;
  Place failure_place = Place::start_up;
  const auto failed = [&](const platform::RuntimeFailure& f) {
    if (!door_.failure_engaged) {
      failure = f;
      failure_place = place_of_failure();
      stage = Stage::report;
      return;
    }
    // Reported once only: a later failure is noted, and the ending goes on from the
    // step after the one it broke.
    note_unreported(f);
    stage = stage == Stage::report ? Stage::leave : stage == Stage::close ? Stage::end : Stage::close;
  };
  while (stage != Stage::end) {
    try {
      switch (stage) {
        case Stage::play:
          start_up_and_play();
          stage = Stage::leave;
          break;
        case Stage::sysop_return:
          place_ = Place::sysop_return;
          return_to_pcboard();
          stage = Stage::leave;
          break;
        case Stage::report:
          handle_failure(*failure, failure_place);
          stage = Stage::leave;
          break;
        case Stage::leave:
          leave_door();
          stage = Stage::close;
          break;
        case Stage::close:
          close_down();
          stage = Stage::end;
          break;
        case Stage::end:
          break;
      }
    } catch (const term::LeaveDoor&) {
      stage = stage == Stage::play || stage == Stage::sysop_return ? Stage::leave : Stage::close;
    } catch (const term::SysopReturn&) {
      stage = stage == Stage::play ? Stage::sysop_return : Stage::leave;
    } catch (const term::CarrierLost&) {
      stage = stage == Stage::close ? Stage::end : Stage::close;
    } catch (const platform::RuntimeFailure& f) {
      failed(f);
    } catch (const std::exception& e) {
      failed(platform::RuntimeFailure(platform::failure_internal, e.what()));
    } catch (...) {
      failed(platform::RuntimeFailure(platform::failure_internal, "unknown failure"));
    }
  }
}

Place Visit::place_of_failure() const {
  // The table shows its two screens through the terminal; the name tells them apart.
  if (place_ == Place::play && terminal_.file_on_show() == table::help_file) return Place::help_screen;
  if (place_ == Place::play && terminal_.file_on_show() == table::information_file)
    return Place::information_screen;
  return place_;
}

}  // namespace door
