// A caller on a descriptor the door inherited (fd:N): a connected socket or a tty,
// read and written as it is, its settings untouched. The line owns the descriptor and
// closes it at close(). It has no modem lines: the carrier is present until end of
// input, a hang-up or a reset, and the speed means nothing to it.
#pragma once

#include <string>

#include "platform/line/descriptor_line.h"

namespace platform {

class FdLine : public DescriptorLine {
 public:
  // A descriptor that is not open, or that is a file, a device other than a terminal
  // or a listening socket, is failure 68.
  explicit FdLine(int fd, const LineOptions& options = {});
};

}  // namespace platform
