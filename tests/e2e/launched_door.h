// The installed way of running the door: dicey-launch started as a host starts it, on a
// home folder with the bundled screens, a drop file and the caller's end of a line.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "e2e/door_process.h"
#include "support/temp_dir.h"

namespace e2e {

// A home folder with the bundled screens, shared by every node launched into it.
class DoorHome {
 public:
  DoorHome();
  const fakes::TempDir& dir() const { return dir_; }
  std::string path() const { return dir_.path(); }

 private:
  fakes::TempDir dir_;
};

class LaunchedDoor {
 public:
  // What the launcher's child gets besides its arguments.
  struct Setup {
    int line_fd = -1;  // handed to the launcher as descriptor `as_fd`
    int as_fd = 5;
    int tty = -1;  // the launcher's controlling terminal and standard streams
    std::string launcher = DICEY_LAUNCH_PATH;
    uid_t user = 0;  // not 0: the launcher runs as this user (and its group of the same number)
    std::vector<std::string> env = {};  // NAME=value entries added to the launcher's environment
    std::string folder = {};            // not empty: the launcher starts in this folder
  };
  ~LaunchedDoor();

  void start(const std::vector<std::string>& args, const Setup& setup);
  // Waits for the launcher to end; its exit status, or -1 if it had not after `seconds`.
  int wait_exit(double seconds = 15);
  // The launcher's standard error, once it has ended.
  std::string errors() const;
  // Its standard output (when it has no terminal), once it has ended.
  std::string output() const;
  pid_t pid() const { return pid_; }
  // The door the launcher started (0 while there is none), and its environment.
  pid_t door_pid() const;
  std::vector<std::string> door_environment() const;

 private:
  fakes::TempDir scratch_;  // the launcher's standard output and error
  pid_t pid_ = -1;
};

}  // namespace e2e
