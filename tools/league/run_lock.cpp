// The home's run lock.
#include "tools/league/run_lock.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "tools/league/league_io.h"

namespace league {

// Makes the league folder, opens the lock file in it and takes an exclusive lock through that
// descriptor.
RunLock::RunLock(const LeagueHome& home, platform::LockWait wait) {
  make_folders(home.league_dir());
  const std::string path = home.league_dir() + "/RUN.LCK";
  // O_CREAT makes no directories, so the folder comes first; a symbolic link as RUN.LCK fails the
  // open.
  fd_.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd_) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  lock_ = platform::FileLock(fd_.get(), platform::LockKind::exclusive, wait, path);
}

}  // namespace league
