// The file-name check: the failure names the part before a NUL, never the bytes after.
#include "platform/files/file_name.h"

#include "platform/os/failure.h"

namespace platform {

void check_file_name(std::string_view name) {
  if (name.empty()) throw RuntimeFailure(failure_bad_file_name, "empty file name");
  if (name.find('\0') != std::string_view::npos) {
    throw RuntimeFailure(failure_bad_file_name,
                         "file name holds a NUL: " + std::string(name.substr(0, name.find('\0'))));
  }
}

PathParts split_path(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace platform
