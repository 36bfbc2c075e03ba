// One visit of one caller, from start-up to the close-down: the door host's state,
// the terminal, the table and the account, built on the machine it is given. The
// visit driver catches every way a visit ends and runs the leaving sequence, the
// failure report or the close-down; nothing escapes it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accounts/account_file.h"
#include "door/pcboard_sys.h"
#include "platform/failure.h"
#include "platform/random_source.h"
#include "platform/serial_line.h"
#include "table/table.h"
#include "term/terminal.h"

namespace door {

// Opens the caller's line: port name ("COM1:"), speed text.
using LineOpener =
    std::function<std::unique_ptr<platform::SerialLine>(const std::string&, const std::string&)>;

struct Machine {
  term::Devices devices;
  platform::RandomSource& random;
  LineOpener open_line;
  std::vector<std::string> environment;
  // Told the caller's name, door_start_time and door_time_limit once they are known.
  std::function<void(const std::string&, double, double)> time_limit_known = {};
};

struct FailureRecord {
  int code = 0;
  int location = 0;
};

// The door host's state for the visit.
struct DoorState {
  std::string program_name;
  std::string program_version;
  bool network_mode = false;
  std::string config_path;
  std::string start_time_text;
  bool visit_started = false;
  std::string account_path;

  std::string config_port;
  std::string sys_path;
  std::string dat_path;
  std::optional<SysRecord> sys_record;
  std::string caller_first_name;
  std::string caller_last_name;

  int modem_control_port = 0;
  int modem_status_port = 0;
  std::string speed_text;
  std::string dte_speed;
  long speed_value = 0;
  bool dte_option = false;

  FailureRecord last_failure;
  bool failure_engaged = false;
};

class Visit {
 public:
  Visit(Machine& machine, std::string argument_text);
  // Runs the visit to its end. Never throws.
  void run();

  DoorState door;
  term::Terminal terminal;
  table::Table table;

 private:
  enum class Stage { play, sysop_return, report, leave, close, end };

  // Start-up order and the command loop.
  void start_up_and_play();
  // Door configuration and PCBoard's caller record.
  void read_door_files();
  void set_time_limit(const SysRecord& record);
  // Port choice, PCBOARD.DAT and the opening of the line.
  void set_up_port();
  void check_pcboard_dat();
  void choose_speed();
  // The failure trap and the close-down.
  void handle_failure(const platform::RuntimeFailure& failure);
  void close_down();
  std::string error_log_line() const;
  // Leaving.
  void leave_door();
  void return_to_pcboard();
  void write_back_sys_record();

  Machine& machine_;
  std::string argument_text_;
  std::optional<platform::TextReader> config_;
  std::unique_ptr<accounts::AccountFile> account_;
  std::unique_ptr<platform::SerialLine> line_;
};

}  // namespace door
