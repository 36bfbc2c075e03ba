// A node's own folder under the door's home for one visit: opened without following a
// link, made when it is not there (and then removed with the visit), and held locked
// while the door runs, so that a second launch on the node is refused.
#pragma once

#include <filesystem>
#include <string>

#include "platform/os/unique_fd.h"

namespace bridge {

// The node's own files, removed when the visit ends.
inline constexpr const char* node_files[] = {"PCBOARD.SYS", "PCBOARD.DAT", "DOOR.CFG"};
// Held locked by the launcher while the node's door runs.
inline constexpr const char* node_lock = "launch.lock";

// Whether a running launcher holds the lock of the folder at `path`.
bool node_in_use(const std::filesystem::path& path);
// The refusal of a node in use.
std::string node_in_use_message(int node, const std::filesystem::path& path);

class NodeFolder {
 public:
  // Opens (or makes) `home`/`name` for node `node`, or throws in words for the sysop.
  NodeFolder(const std::filesystem::path& home, const std::string& name, int node);
  NodeFolder(const NodeFolder&) = delete;
  NodeFolder& operator=(const NodeFolder&) = delete;
  // Removes the node's files, and the folder when it was made here.
  ~NodeFolder();

  int fd() const { return fd_.get(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  void open(const std::filesystem::path& home, const std::string& name, int node);

  std::filesystem::path path_;
  bool made_ = false;
  platform::UniqueFd fd_;
  platform::UniqueFd lock_;
};

}  // namespace bridge
