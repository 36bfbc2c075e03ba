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
#include "door/failure_places.h"
#include "door/pcboard_sys.h"
#include "door/visit_log.h"
#include "platform/files/file_lock.h"
#include "platform/line/serial_line.h"
#include "platform/os/failure.h"
#include "platform/os/random_source.h"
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
  // The sysop's console can show the door and take keys; a local caller needs it.
  bool has_console = false;
  // How long to wait for an account file that another node holds locked.
  platform::LockWait account_lock_wait{};
  // Told the caller's name, door_start_time and door_time_limit once they are known.
  std::function<void(const std::string&, double, double)> time_limit_known = {};
};

// Exit statuses of the door program.
inline constexpr int exit_left = 0;          // a leaving, or a lost carrier
inline constexpr int exit_failed = 1;        // a run-time failure, reported and logged
inline constexpr int exit_port_refused = 2;  // no port a remote caller can be reached on

struct FailureRecord {
  int code = 0;
  Place place = Place::start_up;
  std::string detail;      // the file and the system's reason
  std::string first_line;  // the report's first line as shown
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
  std::string speed_text;
  std::string dte_speed;
  long speed_value = 0;
  bool dte_option = false;

  FailureRecord last_failure;
  bool failure_engaged = false;
  // Failures after the report, not reported again; the leaving went on past them.
  std::vector<FailureRecord> unreported;
  bool port_refused = false;

  // What the visit log tells of the visit.
  double run_start = 0;
  std::optional<Ending> ending;
  std::optional<float> wallet_at_start;
  std::optional<float> wallet_kept;
  // Why the visit log could not be written; the visit does not fail for it.
  std::string visit_log_failure;
};

class Visit {
 public:
  Visit(Machine& machine, std::string argument_text);
  // Runs the visit to its end. Never throws.
  void run();
  // The program's exit status for the way the visit ended.
  int exit_status() const;
  // What the sysop should read once the console is gone: the failure report with the
  // system's reason and any later failure, or the refused port; empty otherwise.
  std::string sysop_report() const;

  // What the visit learnt and decided, for the tests and the fuzzers to read.
  const DoorState& door() const { return door_; }
  const term::Terminal& terminal() const { return terminal_; }
  const table::Table& table() const { return table_; }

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
  void handle_failure(const platform::RuntimeFailure& failure, Place place);
  // The place a failure caught now happened in.
  Place place_of_failure() const;
  // Runs one step of the ending at `place`. Once a failure has been reported, a
  // failure of the step is noted instead, and the ending goes on with the next step.
  void attempt(Place place, const std::function<void()>& step);
  void note_unreported(const platform::RuntimeFailure& failure);
  void close_down();
  std::string error_log_line() const;
  // The first way out decides the ending; a reported failure outranks it.
  void ended(Ending ending);
  // Which timer or signal of the terminal made it leave.
  Ending terminal_ending();
  void write_visit_log();
  // Pauses for the reader, when there is one: the sysop's console or the caller's line.
  void pause_for_reader(double seconds);
  // Leaving.
  void leave_door();
  void return_to_pcboard();
  void write_back_sys_record();

  DoorState door_;
  term::Terminal terminal_;
  table::Table table_;
  Machine& machine_;
  std::string argument_text_;
  Place place_ = Place::start_up;
  std::optional<platform::TextReader> config_;
  std::unique_ptr<accounts::AccountFile> account_;
  std::unique_ptr<platform::SerialLine> line_;
};

}  // namespace door
