// What a visit has built by the time it leaves: the terminal and the table on the
// machine, the program's name, the caller's record to write back, the player's account
// and the caller's line. The start-up fills it step by step; the leaving and the
// close-down take it apart.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "accounts/account_file.h"
#include "bbs/pcboard_sys.h"
#include "door/machine.h"
#include "platform/line/serial_line.h"
#include "table/table.h"
#include "term/terminal.h"

namespace door {

class Session {
 public:
  explicit Session(Machine& machine);

  Machine& machine() { return machine_; }
  const platform::FileSystem& files() const { return machine_.files; }
  term::Terminal& terminal() { return terminal_; }
  const term::Terminal& terminal() const { return terminal_; }
  table::Table& table() { return table_; }
  const table::Table& table() const { return table_; }

  // The door set-up has finished: from here the leaving saves the account, and the
  // program has its name.
  void begin_visit(std::string program_name, std::string program_version);
  bool visit_started() const { return visit_started_; }
  const std::string& program_name() const { return program_name_; }

  // PCBOARD.SYS as read at `path`, to be written back on leaving.
  void keep_caller_record(std::string path, SysRecord record);
  const std::optional<SysRecord>& caller_record() const { return sys_record_; }
  // Writes the kept record back with the display flag as it is now; nothing without one.
  void write_back_caller_record();

  // The modem control register of the chosen port; 0 when the name was no COM port.
  void choose_register(int modem_control_port) { modem_control_port_ = modem_control_port; }
  bool register_chosen() const { return modem_control_port_ != 0; }

  void attach_line(std::unique_ptr<platform::SerialLine> line);
  platform::SerialLine* line() { return line_.get(); }
  // The line detached from the terminal and dropped; closing it is the caller's.
  void drop_line();

  void open_account(std::unique_ptr<accounts::AccountFile> account) { account_ = std::move(account); }
  accounts::AccountFile* account() { return account_.get(); }

  // Pauses for the reader, when there is one: the sysop's console or a caller whose line
  // still takes what is shown.
  void pause_for_reader(double seconds);

 private:
  Machine& machine_;
  term::Terminal terminal_;
  table::Table table_;
  std::string program_name_;
  bool visit_started_ = false;
  std::string sys_path_;
  std::optional<SysRecord> sys_record_;
  int modem_control_port_ = 0;
  std::unique_ptr<accounts::AccountFile> account_;
  std::unique_ptr<platform::SerialLine> line_;
};

}  // namespace door
