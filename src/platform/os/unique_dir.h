// An owned directory stream: closed exactly once, when its owner goes.
#pragma once

#include <dirent.h>

#include <memory>
#include <string>

namespace platform {

struct CloseDir {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using UniqueDir = std::unique_ptr<DIR, CloseDir>;

// The entries of `path`, or none when it cannot be listed.
inline UniqueDir open_dir(const std::string& path) {
  return UniqueDir(::opendir(path.c_str()));
}

}  // namespace platform
