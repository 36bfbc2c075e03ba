// The real door binary run as the BBS runs it: in a scratch folder with the bundled
// screens and the stand-in's PCBoard files, the caller on a socket or pseudo-terminal.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace e2e {

// Reads from `fd` until `marker` has arrived (or the line closes, or `seconds` pass).
std::string read_until(int fd, const std::string& marker, double seconds = 10);
void send(int fd, const std::string& bytes);

class DoorProcess {
 public:
  // `pcbsetup_args` go to the PCBoard stand-in; `env` is added to the door's environment.
  DoorProcess(const std::vector<std::string>& pcbsetup_args);
  ~DoorProcess();

  // Starts the door with the caller's end of the line as descriptor 3 (`line` is the
  // DICEY_COM1 value; "fd:3" unless given), or with no line at all (`caller_fd` -1).
  void start(int caller_fd, const std::string& line = "fd:3", const std::vector<std::string>& env = {});
  // Starts the door on `tty` as its controlling terminal and standard streams: the
  // sysop's console, with the caller at it; `env` is added to its environment.
  void start_on_console(int tty, const std::string& term = "xterm", const std::vector<std::string>& env = {});

  // Before start: the door's standard error goes to a pipe that stderr_text() reads.
  void capture_stderr();
  // Everything the door wrote to its standard error; call once it has ended.
  std::string stderr_text();
  // Before start: the door's standard error goes to `name` in its folder instead.
  void keep_stderr_in(const std::string& name) { stderr_name_ = name; }
  // Before start: the door starts with its standard input, output and error closed.
  void close_standard_streams() { close_standard_streams_ = true; }
  // Before start: no file of the door's may grow past `bytes`, as on a full disk.
  void limit_file_size(rlim_t bytes) { file_size_limit_ = bytes; }
  // Before start: the door's command line in place of "DOOR.CFG".
  void set_arguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
  // The exit status once wait_exit has seen the door end; -1 if a signal ended it.
  int exit_status() const { return exit_status_; }

  std::string read_until(int fd, const std::string& marker, double seconds = 10) {
    return e2e::read_until(fd, marker, seconds);
  }
  void send(int fd, const std::string& bytes) { e2e::send(fd, bytes); }
  // Reads what the door writes to `fd` until it ends; false if it had not after `seconds`.
  bool drain_until_exit(int fd, double seconds = 15);
  // Waits for the door to end; false if it had not after `seconds`.
  bool wait_exit(double seconds = 15);
  void signal(int sig);
  // CPU seconds the door has used so far.
  double cpu_seconds() const;

  const fakes::TempDir& dir() const { return dir_; }
  pid_t pid() const { return pid_; }

 private:
  // In the child, before exec: the file size limit, if any.
  void apply_limits() const;
  // In the child: runs the door with its command line.
  [[noreturn]] void exec_door();

  fakes::TempDir dir_;
  pid_t pid_ = -1;
  int exit_status_ = -1;
  int stderr_read_ = -1;
  int stderr_write_ = -1;
  rlim_t file_size_limit_ = RLIM_INFINITY;
  bool close_standard_streams_ = false;
  std::string stderr_name_;
  std::vector<std::string> arguments_{"DOOR.CFG"};
};

}  // namespace e2e
