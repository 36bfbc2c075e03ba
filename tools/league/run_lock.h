// One run of send or toss at a time in a home: a second one, started by hand while the
// daily event runs, waits for the first, so the two never take the same file from the
// inbound or queue the same copy.
#pragma once

#include "platform/files/file_lock.h"
#include "platform/os/unique_fd.h"
#include "tools/league/league_home.h"

namespace league {

class RunLock {
 public:
  // Takes the home's lock, league/RUN.LCK, waiting up to `wait`; throws when it is not
  // granted by then.
  RunLock(const LeagueHome& home, platform::LockWait wait);

 private:
  platform::UniqueFd fd_;
  platform::FileLock lock_;
};

}  // namespace league
