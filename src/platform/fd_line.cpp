// The descriptor's flags are put back before it is closed: a host that handed the
// door its connection may still hold another descriptor for the same open file.
#include "platform/fd_line.h"

#include <string>

namespace platform {

FdLine::FdLine(int fd, const LineOptions& options)
    : DescriptorLine(UniqueFd(fd), "fd:" + std::to_string(fd), options) {}

}  // namespace platform
