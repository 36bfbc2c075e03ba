// The machine a visit runs on: the terminal's devices, the random source, the way to
// open the caller's line, the environment and what the host offers around them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/file_lock.h"
#include "platform/files/files.h"
#include "platform/line/serial_line.h"
#include "platform/os/random_source.h"
#include "term/devices.h"

namespace door {

// Opens the caller's line: port name ("COM1:"), speed text.
using LineOpener =
    std::function<std::unique_ptr<platform::SerialLine>(const std::string&, const std::string&)>;

struct Machine {
  term::Devices devices;
  // The files of the visit, the door's own and the screens the terminal shows.
  const platform::FileSystem& files;
  platform::RandomSource& random;
  LineOpener open_line;
  std::vector<std::string> environment;
  // The sysop's console can show the door and take keys; a local caller needs it.
  bool has_console = false;
  // How long to wait for an account file that another node holds locked.
  platform::LockWait account_lock_wait{};
  // Told the caller's name, door_start_time and door_time_limit once they are known.
  std::function<void(const std::string&, double, double)> time_limit_known = {};
  // The calendar time in Unix seconds, which a host's deadline is given in; none: the
  // door counts only the caller record's time.
  std::function<double()> unix_time = {};
};

}  // namespace door
