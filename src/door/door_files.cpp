// Reading the door configuration file and PCBoard's caller record at start-up: who
// is calling, with what terminal, for how long, and where the other files are.
#include "door/command_line.h"
#include "door/visit.h"

namespace door {

void Visit::read_door_files() {
  terminal_.set_door_start(terminal_.now());

  place_ = Place::configuration;
  config_.emplace(terminal_.files().open_text(door_.config_path));
  const std::string item1 = config_->read_item();
  const std::string item2 = config_->read_item();
  config_->read_item();  // not used

  // PCBOARD.DAT sits beside PCBOARD.SYS; the name is formed before the blanks go.
  door_.dat_path = (item2.size() >= 3 ? item2.substr(0, item2.size() - 3) : std::string()) + "DAT";
  door_.sys_path = trim_trailing_blanks(item2);

  place_ = Place::caller_record;
  const SysRecord& record =
      door_.sys_record.emplace(terminal_.files().read_prefix(door_.sys_path, sys_record_length));
  terminal_.set_display(record.field(sys::display) == "-1");
  terminal_.set_ansi(record.field(sys::graphics) == "-1");
  set_time_limit(record);

  door_.caller_first_name = trim_trailing_blanks(record.field(sys::first_name));
  const std::string full_name = record.field(sys::full_name);
  const auto blank = full_name.find(' ');
  door_.caller_last_name =
      trim_trailing_blanks(blank == std::string::npos ? full_name : full_name.substr(blank + 1));
  terminal_.set_caller(door_.caller_first_name, door_.caller_last_name);
  if (machine_.time_limit_known) {
    machine_.time_limit_known(door_.caller_first_name + " " + door_.caller_last_name,
                              terminal_.timers().door_start_time(), terminal_.timers().door_time_limit());
  }

  door_.config_port = trim_trailing_blanks(item1);
  set_up_port();
}

void Visit::set_time_limit(const SysRecord& record) {
  const double logon = record.seconds_field(sys::logon_time);
  double allowed = record.seconds_field(sys::time_allowed);
  for (int field : {sys::extra_minutes_1, sys::extra_minutes_2}) {
    if (record.field(field) != "  ") allowed += 60.0 * record.int16_field(field);
  }
  const double elapsed = platform::elapsed_since(logon, terminal_.now());
  terminal_.set_time_limit(allowed - elapsed - seconds_kept_back);
}

}  // namespace door
