// The spine of a visit: the start-up order, each step through the failure trap, then
// the command loop, and the stage machine that turns every way out into the leaving
// sequence or the close-down. A failure raised once the failure report has begun is
// not reported again: the ending goes on with its next step.
#include "door/visit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <variant>

#include "accounts/account_file.h"
#include "accounts/player_key.h"
#include "door/command_line.h"
#include "door/daily_limits.h"
#include "door/leaving.h"
#include "door/set_up_rules.h"
#include "history/bulletin.h"
#include "platform/line/screen_size.h"
#include "platform/os/environment.h"
#include "platform/text/number_text.h"
#include "platform/text/user_key.h"
#include "term/screen_geometry.h"
#include "term/visit_end.h"

namespace door {
namespace {

constexpr const char* at_table_line = "You are already at the DICEY table on another node.";
constexpr const char* name_taken_line = "Another player here has your name; please ask the sysop.";

// The host's stable user key, when it gave one the door can keep; else none, and the
// visit finds its record by the name alone.
std::string user_key_of(const std::vector<std::string>& environment) {
  std::string key = platform::environment_value(environment, platform::user_key_variable);
  return platform::user_key_valid(key) ? key : std::string();
}

}  // namespace

static_assert(sys_fields[sys::first_name].width == accounts::first_name_field_width);
static_assert(sys_fields[sys::full_name].width == accounts::full_name_field_width);

Visit::Visit(Machine& machine, std::string argument_text)
    : argument_text_(std::move(argument_text)), session_(machine), trap_(session_.terminal()) {}

void Visit::start_up_and_play() {
  term::Terminal& terminal = session_.terminal();
  Machine& machine = session_.machine();
  bool network_mode = false;
  trap_.step(Place::start_up, [&] {
    terminal.screen().set_scroll_region(term::first_row, term::last_output_row);
    machine.random.seed(std::floor(std::fmod(terminal.now(), 3600.0) / 60.0));
    const CommandLine command = parse_command_line(argument_text_, names_existing_file);
    config_path_ = command.config_path;
    record_.configuration_named(config_path_);
    network_mode = command.network_mode;
    terminal.set_network_mode(network_mode);
    terminal.set_start_time_text(platform::time_text(terminal.now()));
  });

  read_settings();
  read_door_files();
  session_.begin_visit("DICEY", "1.5");
  trap_.step(Place::first_screen, [&] { terminal.clear_screen(); });

  std::string account_path;
  trap_.step(Place::account_path, [&] {
    account_path = config_->read_account_path();
    config_.reset();
  });
  std::string key;
  trap_.step(Place::account_file, [&] {
    const SysRecord& record = *session_.caller_record();
    key = accounts::caller_key(record.field(sys::first_name), record.field(sys::full_name));
    session_.open_account(std::make_unique<accounts::AccountFile>(session_.files().disk(),
                                                                  session_.files().resolve(account_path),
                                                                  network_mode, machine.account_lock_wait));
    session_.account()->set_start_wallet(settings_.start_wallet);
  });
  trap_.step(Place::account_record, [&] {
    accounts::AccountFile& account = *session_.account();
    const std::string today = platform::date_text(terminal.clock().today());
    const std::string user_key = user_key_of(machine.environment);
    const accounts::KeyedOpen opened = !user_key.empty() ? account.open_keyed_account(user_key, key, today)
                                       : account.open_account(key, today) ? accounts::KeyedOpen::seated
                                                                          : accounts::KeyedOpen::at_table;
    if (opened != accounts::KeyedOpen::seated) {
      // One wallet is played at one table, and by its own player only: this visit
      // leaves the record to the other and goes back to the BBS with nothing saved.
      const bool at_table = opened == accounts::KeyedOpen::at_table;
      account.close();
      record_.ended(at_table ? Ending::at_table : Ending::name_taken);
      terminal.color_red();
      terminal.set_output_line(at_table ? at_table_line : name_taken_line);
      terminal.show_line();
      throw term::LeaveDoor{};
    }
    session_.table().state.wallet = account.wallet();
    record_.wallet_loaded(account.wallet());
  });
  if (day_) keep_daily_limits();
  if (settings_.record_history || settings_.sealed_dice) start_history(key);
  trap_.step(Place::opening_screen, [&] { terminal.show_file("OPENSCR."); });
  trap_.step(Place::play, [&] { session_.table().command_loop(); });
}

void Visit::read_settings() {
  trap_.step(Place::settings, [&] {
    term::Terminal& terminal = session_.terminal();
    auto loaded = load_door_settings(session_.files().resolve(settings_file));
    if (const std::string* fault = std::get_if<std::string>(&loaded)) {
      throw platform::RuntimeFailure(platform::failure_layout, *fault);
    }
    settings_ = std::get<DoorSettings>(loaded);
    terminal.set_inactivity_minutes(settings_.inactivity_minutes);
    // The shipped screens speak of the house's limits and of a dropped line through these marks.
    const std::string odds_limit = settings_.odds_multiple == 1
                                       ? std::string("the line")
                                       : std::to_string(settings_.odds_multiple) + " times the line";
    terminal.set_marks({{"@MIN_STAKE@", std::to_string(settings_.min_stake)},
                        {"@MAX_STAKE@", std::to_string(settings_.max_stake)},
                        {"@ODDS_LIMIT@", odds_limit},
                        {"@INACTIVITY@", term::Terminal::minutes_words(settings_.inactivity_minutes)},
                        {"@START_WALLET@", platform::trimmed(settings_.start_wallet)},
                        {"@OR_LOST@", settings_.on_loss == CarrierSaves::losses ? "" : " (or lost)"}});
    session_.table().state.limits = {settings_.min_stake, settings_.max_stake, settings_.odds_multiple};
  });
}

namespace {

// The local calendar day, "YYYY-MM-DD", as the history's times begin.
std::string day_text(platform::Clock& clock) {
  const platform::Date date = clock.today();
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year % 10000, date.month % 100, date.day % 100);
  return text;
}

std::string moment_text(platform::Clock& clock, double now) {
  return day_text(clock) + " " + platform::time_text(now);
}

}  // namespace

void Visit::read_day(const std::string& player) {
  term::Terminal& terminal = session_.terminal();
  try {
    day_ = history::day_figures(session_.files().resolve(history::database_file), player,
                                day_text(terminal.clock()));
  } catch (const std::exception& e) {
    day_failure_ = e.what();
  }
}

void Visit::keep_daily_limits() {
  trap_.step(Place::daily_limits, [&] {
    const DayVerdict verdict = judge_day(settings_, *day_, session_.table().state.wallet);
    if (!verdict.refusal.empty()) {
      // Turned away before the table: the record is saved as it was loaded.
      record_.ended(Ending::daily_limit);
      term::Terminal& terminal = session_.terminal();
      terminal.color_red();
      terminal.set_output_line(verdict.refusal);
      terminal.show_line();
      throw term::LeaveDoor{};
    }
    if (verdict.loss_floor)
      session_.table().set_loss_floor(*verdict.loss_floor, loss_limit_line(settings_.daily_loss));
  });
}

void Visit::start_history(const std::string& player) {
  term::Terminal& terminal = session_.terminal();
  if (settings_.record_history) {
    history_ = std::make_unique<history::VisitHistory>(
        session_.files().resolve(history::database_file),
        history::VisitStart{player, record_.node(), moment_text(terminal.clock(), terminal.now()),
                            session_.table().state.wallet});
    session_.table().set_recorder(history_.get());
    session_.table().set_history_view(history_.get());
    terminal.set_idle_work([history = history_.get()] { history->flush(); });
  }
  if (settings_.sealed_dice) {
    sealed_dice_ = std::make_unique<history::SealedDice>(history_.get());
    session_.table().set_hand_dice(sealed_dice_.get());
  }
}

void Visit::log_history_failure(const std::string& now, const std::string& what) {
  try {
    // Logged once, at the end: the visit went on without it.
    session_.files().append_line(visit_log_file,
                                 now + " " + record_.node() + " " + history::database_file + " " + what);
  } catch (const std::exception&) {
    // The visit log's own failure is already the sysop's to read.
  }
}

void Visit::finish_history() {
  session_.table().set_hand_dice(nullptr);
  session_.table().set_history_view(nullptr);
  if (sealed_dice_) sealed_dice_->close();
  term::Terminal& terminal = session_.terminal();
  const std::string now = moment_text(terminal.clock(), terminal.now());
  if (!day_failure_.empty())
    log_history_failure(now, "not read, so no daily limit was kept: " + day_failure_);
  if (!history_) return;
  session_.table().set_recorder(nullptr);
  terminal.set_idle_work(nullptr);
  history_->ended(now, record_.wallet_kept().value_or(session_.table().state.wallet),
                  ending_text(record_.ending(), trap_.code()));
  history_->write_bulletin(session_.files().disk(), session_.files().resolve(history::stats_bulletin_file));
  if (!history_->failure().empty()) log_history_failure(now, "not written: " + history_->failure());
}

void Visit::save_after_carrier_loss() {
  accounts::AccountFile* account = session_.account();
  if (settings_.on_loss != CarrierSaves::losses || !session_.visit_started() || account == nullptr ||
      !account->is_open() || account->record_no() == 0)
    return;
  term::Terminal& terminal = session_.terminal();
  const float wallet = session_.table().state.wallet;
  // Only a loss is kept: hanging up no longer takes it back, and a win still needs the
  // leaving that the caller chose not to wait for.
  if (wallet >= account->wallet()) return;
  trap_.step(Place::saving, [&] {
    record_.wallet_saved(account->save_account(wallet, platform::date_text(terminal.clock().today())));
  });
  // Nobody is there to see the list's empty line.
  trap_.step(Place::high_rollers,
             [&] { account->update_high_rollers(session_.files().resolve("hicard.scr"), [] {}); });
}

void Visit::read_door_files() {
  term::Terminal& terminal = session_.terminal();
  terminal.set_door_start(terminal.now());
  trap_.step(Place::configuration, [&] { config_.emplace(session_.files(), config_path_); });
  trap_.step(Place::caller_record, [&] {
    Machine& machine = session_.machine();
    session_.keep_caller_record(config_->sys_path(),
                                read_caller_record(session_.files(), config_->sys_path()));
    const SysRecord& record = *session_.caller_record();
    double limit = door_time_limit(record, terminal.now());
    if (settings_.daily_limits()) {
      read_day(accounts::caller_key(record.field(sys::first_name), record.field(sys::full_name)));
      // The day's minutes left bound the visit; with none left it is turned away.
      if (day_) {
        if (const auto left = day_seconds_left(settings_, *day_))
          limit = std::min(limit, std::max(0.0, *left));
      }
    }
    // A host's deadline counts to the second, where the record holds whole minutes.
    if (machine.unix_time) {
      const auto by_deadline = deadline_time_limit(
          platform::environment_value(machine.environment, "DICEY_DEADLINE"), machine.unix_time());
      if (by_deadline) limit = std::min(limit, *by_deadline);
    }
    const CallerNames names = caller_names(record);
    terminal.set_up_caller(term::CallerSetup{
        .first_name = names.first,
        .last_name = names.last,
        .ansi = record.field(sys::graphics) == "-1",
        .display_on = record.field(sys::display) == "-1",
        .door_time_limit = limit,
        .screen = platform::screen_size_named(
            platform::environment_value(machine.environment, platform::screen_variable)),
    });
    record_.caller_known(names.first, names.last);
    if (machine.time_limit_known) {
      machine.time_limit_known(names.first + " " + names.last, terminal.timers().door_start_time(),
                               terminal.timers().door_time_limit());
    }
  });
  set_up_port();
}

void Visit::set_up_port() {
  term::Terminal& terminal = session_.terminal();
  Machine& machine = session_.machine();
  const SysRecord& record = *session_.caller_record();
  PortChoice port;
  trap_.step(Place::caller_record, [&] {
    port = choose_port(config_->port(), record.field(sys::speed));
    session_.choose_register(port.modem_control_port);
    terminal.set_local_mode(port.local);
    if (port.refused) {
      terminal.set_output_line("Invalid Communications port [" + port.name + "] specified");
      terminal.show_line();
      refused_port_ = port.name;
      throw term::LeaveDoor{};
    }
    terminal.set_speed_text(port.speed_text);
    terminal.enable_sysop_keys();
  });
  if (port.local) {
    // Nobody could see the door or type to it: the visit ends at once instead.
    trap_.step(Place::console, [&] {
      if (!machine.has_console) {
        throw platform::RuntimeFailure(
            platform::failure_device_unavailable,
            "the caller is at the sysop's console, and the door has none: "
            "its input or output is no terminal, or TERM names none it can draw on");
      }
    });
    return;
  }

  std::string speed;
  trap_.step(Place::system_file, [&] {
    const PcboardDat dat = read_pcboard_dat(session_.files(), config_->dat_path());
    if (!dat_in_sync(dat.layout)) {
      terminal.set_output_line("Out of Sync in PCBOARD.DAT");
      terminal.show_line();
      terminal.set_output_line("Door inoperable NOTIFY SYSOP");
      terminal.show_line();
      throw platform::RuntimeFailure(platform::failure_layout, "PCBOARD.DAT out of sync");
    }
    speed =
        opening_speed(port.speed_text, dat.dte_speed, record.field(sys::fixed_speed), machine.environment);
    terminal.set_speed_text(speed);
  });
  trap_.step(Place::line, [&] { session_.attach_line(machine.open_line(port.name, speed)); });
}

void Visit::run() {
  record_.started(session_.terminal().now());
  Stage stage = Stage::play;
  std::optional<platform::RuntimeFailure> failure;
  Place failure_place = Place::start_up;
  const auto failed = [&](const platform::RuntimeFailure& f) {
    if (!trap_.engaged()) {
      failure = f;
      failure_place = trap_.place_of_failure();
      stage = Stage::report;
      return;
    }
    // Reported once only: a later failure is noted, and the ending goes on from the
    // step after the one it broke.
    trap_.note_unreported(f);
    stage = stage == Stage::report ? Stage::leave : stage == Stage::close ? Stage::end : Stage::close;
  };
  while (stage != Stage::end) {
    try {
      switch (stage) {
        case Stage::play:
          start_up_and_play();
          record_.ended(Ending::quit);
          stage = Stage::leave;
          break;
        case Stage::sysop_return:
          trap_.step(Place::sysop_return, [this] { return_to_pcboard(session_); });
          stage = Stage::leave;
          break;
        case Stage::report:
          record_.ended(Ending::failure);
          trap_.report(session_, *failure, failure_place);
          stage = Stage::leave;
          break;
        case Stage::carrier_save:
          stage = Stage::close;
          save_after_carrier_loss();
          break;
        case Stage::leave:
          leave_door(session_, trap_, record_);
          stage = Stage::close;
          break;
        case Stage::close:
          close_down(session_, trap_, record_);
          stage = Stage::end;
          break;
        case Stage::end:
          break;
      }
    } catch (const table::OutOfCash&) {
      record_.ended(Ending::out_of_cash);
      stage = Stage::leave;
    } catch (const table::LossLimitReached&) {
      record_.ended(Ending::daily_limit);
      stage = Stage::leave;
    } catch (const term::LeaveDoor&) {
      record_.ended(refused_port_ ? Ending::invalid_port
                                  : terminal_ending(session_.terminal(), session_.machine().devices.signals));
      stage = stage == Stage::play || stage == Stage::sysop_return ? Stage::leave : Stage::close;
    } catch (const term::SysopReturn&) {
      record_.ended(Ending::sysop_return);
      stage = stage == Stage::play ? Stage::sysop_return : Stage::leave;
    } catch (const term::CarrierLost&) {
      record_.ended(Ending::carrier);
      stage = stage == Stage::close ? Stage::end : stage == Stage::play ? Stage::carrier_save : Stage::close;
    } catch (const platform::RuntimeFailure& f) {
      failed(f);
    } catch (const std::exception& e) {
      failed(platform::RuntimeFailure(platform::failure_internal, e.what()));
    } catch (...) {
      failed(platform::RuntimeFailure(platform::failure_internal, "unknown failure"));
    }
  }
  finish_history();
}

int Visit::exit_status() const {
  // Started by hand without arguments: a usage error, after the failure the door reports.
  if (config_path_.empty()) return exit_not_configured;
  if (trap_.failed()) return exit_failed;
  return refused_port_ ? exit_port_refused : exit_left;
}

std::string Visit::sysop_report() const {
  std::string report = trap_.sysop_report(session_.program_name());
  // Started by hand without arguments: the failure above is the design's, and this says
  // how the door is meant to be started.
  if (config_path_.empty()) {
    report +=
        "dicey needs its door configuration file: start it through dicey-launch (see dicey-launch --help), "
        "or as: dicey DOOR.CFG [/NETWORK]\n";
  }
  if (refused_port_) report += "Invalid Communications port [" + *refused_port_ + "] specified\n";
  if (!record_.write_failure().empty()) {
    report +=
        std::string("The visit was not logged in ") + visit_log_file + ": " + record_.write_failure() + "\n";
  }
  return report;
}

}  // namespace door
