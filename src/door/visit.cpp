// The spine of a visit: the start-up order, then the command loop, and the driver
// that turns every way out (quit, timers, F8, a lost carrier, a failure) into the
// leaving sequence or the close-down. A failure raised once the failure report has
// begun is not handled again: the visit ends at once.
#include "door/visit.h"

#include <cmath>
#include <exception>

#include "accounts/player_key.h"
#include "door/command_line.h"
#include "term/visit_end.h"

namespace door {

Visit::Visit(Machine& machine, std::string argument_text)
    : terminal(machine.devices),
      table(terminal, machine.random),
      machine_(machine),
      argument_text_(std::move(argument_text)) {}

void Visit::start_up_and_play() {
  terminal.screen().set_scroll_region(1, 23);
  machine_.random.seed(std::floor(std::fmod(terminal.now(), 3600.0) / 60.0));

  const CommandLine command = parse_command_line(argument_text_, names_existing_file);
  door.config_path = command.config_path;
  door.network_mode = command.network_mode;
  terminal.network_mode = command.network_mode;
  terminal.status.network_mode = command.network_mode;
  door.start_time_text = platform::time_text(terminal.now());
  terminal.status.start_time_text = door.start_time_text;

  read_door_files();
  door.visit_started = true;

  door.program_name = "DICEY";
  door.program_version = "1.5";
  terminal.status.program_name = door.program_name;
  terminal.status.program_version = door.program_version;
  terminal.clear_screen();

  door.account_path = config_->read_line();
  config_.reset();

  const std::string key = accounts::make_player_key(door.caller_first_name, door.caller_last_name);
  account_ =
      std::make_unique<accounts::AccountFile>(terminal.files().resolve(door.account_path), door.network_mode);
  account_->open_account(key, platform::date_text(terminal.clock().today()));
  table.state.wallet = account_->wallet();

  terminal.file_to_show = "OPENSCR.";
  terminal.show_file();
  terminal.file_to_show.clear();

  table.command_loop();
}

void Visit::run() {
  Stage stage = Stage::play;
  std::optional<platform::RuntimeFailure> failure;
  while (stage != Stage::end) {
    try {
      switch (stage) {
        case Stage::play:
          start_up_and_play();
          stage = Stage::leave;
          break;
        case Stage::sysop_return:
          return_to_pcboard();
          stage = Stage::leave;
          break;
        case Stage::report:
          handle_failure(*failure);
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
      if (door.failure_engaged) return;
      failure = f;
      stage = Stage::report;
    } catch (const std::exception& e) {
      if (door.failure_engaged) return;
      failure = platform::RuntimeFailure(platform::failure_internal, e.what());
      stage = Stage::report;
    } catch (...) {
      if (door.failure_engaged) return;
      failure = platform::RuntimeFailure(platform::failure_internal, "unknown failure");
      stage = Stage::report;
    }
  }
}

}  // namespace door
