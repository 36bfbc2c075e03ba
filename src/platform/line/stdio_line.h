// A caller on the door's standard input and output (stdio), as a host connects them,
// usually through a pseudo-terminal. Output goes straight to write(2), never through
// a stream buffer. A terminal on the input is set raw for the visit and put back at
// close() or destruction. End of input or a hang-up is a lost carrier.
#pragma once

#include <unistd.h>

#include "platform/line/descriptor_line.h"
#include "platform/line/tty_settings.h"

namespace platform {

class StdioLine : public DescriptorLine {
 public:
  // The descriptors are borrowed, never closed.
  explicit StdioLine(int in_fd = STDIN_FILENO, int out_fd = STDOUT_FILENO, const LineOptions& options = {});
  ~StdioLine() override { close(); }

  void close() override;

 private:
  TtyModeGuard mode_;
};

}  // namespace platform
