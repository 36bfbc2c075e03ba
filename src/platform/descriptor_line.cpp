#include "platform/descriptor_line.h"

#include <utility>

namespace platform {

DescriptorLine::DescriptorLine(UniqueFd fd, std::string name, std::chrono::milliseconds stall_limit)
    : owned_(std::move(fd)), io_(owned_.get(), owned_.get(), std::move(name), stall_limit) {}

DescriptorLine::DescriptorLine(int in_fd, int out_fd, std::string name, std::chrono::milliseconds stall_limit)
    : io_(in_fd, out_fd, std::move(name), stall_limit) {}

void DescriptorLine::close() {
  io_.close();
  owned_.reset();
}

}  // namespace platform
