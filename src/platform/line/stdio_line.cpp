// Only the input side's terminal is set raw; on a pseudo-terminal the output is the
// same device, so output processing (OPOST) goes off with it and CR LF leaves as sent.
#include "platform/line/stdio_line.h"

#include <termios.h>

#include <cerrno>

#include "platform/line/line_failure.h"

namespace platform {

StdioLine::StdioLine(int in_fd, int out_fd, const LineOptions& options)
    : DescriptorLine(in_fd, out_fd, "stdio", options), mode_(in_fd) {
  if (!mode_.is_tty()) return;
  termios settings{};
  if (::tcgetattr(in_fd, &settings) == 0) {
    make_raw(settings);
    if (::tcsetattr(in_fd, TCSANOW, &settings) == 0) return;
  }
  throw_line_failure("stdio", "set the terminal raw", errno);
}

// The descriptors' flags go back first, then the terminal's settings.
void StdioLine::close() {
  DescriptorLine::close();
  mode_.restore();
}

}  // namespace platform
