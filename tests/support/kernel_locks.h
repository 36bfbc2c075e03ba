// What the kernel's list of file locks shows, for tests of nodes waiting on one file.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace fakes {

// Whether the kernel lists a request for a lock on `path` that is blocked, waiting
// for another holder: a waiter that tries again and again never shows as one.
inline bool kernel_holds_a_waiter(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) return true;
  }
  return false;
}

}  // namespace fakes
