// An owned descriptor outlives the descriptor half, so close() puts the flags back first.
#include "platform/line/descriptor_line.h"

#include <sys/ioctl.h>

#include <utility>

namespace platform {

DescriptorLine::DescriptorLine(UniqueFd fd, std::string name, const LineOptions& options)
    : owned_(std::move(fd)), io_(owned_.get(), owned_.get(), std::move(name), options) {}

DescriptorLine::DescriptorLine(int in_fd, int out_fd, std::string name, const LineOptions& options)
    : io_(in_fd, out_fd, std::move(name), options) {}

// A terminal nobody sized reports 0 by 0, which says nothing.
std::optional<ScreenSize> DescriptorLine::screen_size() {
  winsize size{};
  if (io_.in_fd() < 0 || ::ioctl(io_.in_fd(), TIOCGWINSZ, &size) != 0) return std::nullopt;
  if (size.ws_col == 0 || size.ws_row == 0) return std::nullopt;
  return ScreenSize{size.ws_col, size.ws_row};
}

void DescriptorLine::close() {
  io_.close();
  owned_.reset();
}

}  // namespace platform
