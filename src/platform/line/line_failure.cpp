// The line failure's detail: the line's name, what failed and the system's reason.
#include "platform/line/line_failure.h"

#include <cstring>

#include "platform/os/failure.h"

namespace platform {

void throw_line_failure(const std::string& line, const std::string& what, int err,
                        std::source_location where) {
  std::string detail = line + ": " + what;
  if (err != 0) detail += std::string(": ") + std::strerror(err);
  throw RuntimeFailure(failure_device_io, detail, where);
}

}  // namespace platform
