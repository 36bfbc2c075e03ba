// A caller on a descriptor the door inherited (fd:N): a connected socket or a tty,
// read and written as it is, its settings untouched. The line owns the descriptor and
// closes it at close(). It has no modem lines: the carrier is present until end of
// input, a hang-up or a reset, and the speed means nothing to it.
#pragma once

#include <string>

#include "platform/descriptor_line.h"

namespace platform {

class FdLine : public DescriptorLine {
 public:
  // A descriptor that is not open is failure 68. Its flags are put back before it is
  // closed: the host that handed it over may hold another descriptor of the same file.
  explicit FdLine(int fd, const LineOptions& options = {})
      : DescriptorLine(UniqueFd(fd), "fd:" + std::to_string(fd), options) {}
};

}  // namespace platform
