// A node's own folder under the door's home for one visit: opened without following a
// link, made when it is not there, held locked while the door runs, so that a second
// launch on the node is refused, and removed with the visit unless it holds more.
#pragma once

#include <filesystem>
#include <string>

#include "platform/os/unique_fd.h"

namespace bridge {

// The node's own files, removed when the visit ends.
inline constexpr const char* node_files[] = {"PCBOARD.SYS", "PCBOARD.DAT", "DOOR.CFG"};
// Held locked by the launcher, and by the door it starts, while the node's door runs.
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
  // Removes the node's files, and the folder when nothing else is in it.
  ~NodeFolder();

  int fd() const { return fd_.get(); }
  // The locked descriptor, for the door to hold too: the lock then lasts as long as the
  // door does, even when the launcher is killed.
  int lock_fd() const { return lock_.get(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  // False when the folder went away under a visit that just ended: try again.
  bool open(const std::filesystem::path& home, const std::string& name, int node, bool& made);

  std::filesystem::path path_;
  platform::UniqueFd fd_;
  platform::UniqueFd lock_;
};

}  // namespace bridge
