// An owned descriptor outlives the descriptor half, so close() puts the flags back first.
#include "platform/line/descriptor_line.h"

#include <utility>

namespace platform {

DescriptorLine::DescriptorLine(UniqueFd fd, std::string name, const LineOptions& options)
    : owned_(std::move(fd)), io_(owned_.get(), owned_.get(), std::move(name), options) {}

DescriptorLine::DescriptorLine(int in_fd, int out_fd, std::string name, const LineOptions& options)
    : io_(in_fd, out_fd, std::move(name), options) {}

void DescriptorLine::close() {
  io_.close();
  owned_.reset();
}

}  // namespace platform
