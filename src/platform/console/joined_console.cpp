// The pair of consoles: a display that shows the screen on both, and a keyboard that
// reads both and waits on both through one epoll descriptor.
#include "platform/console/joined_console.h"

#include <sys/epoll.h>

#include <cerrno>
#include <string>

#include "platform/os/failure.h"

namespace platform {

void JoinedDisplay::present(ScreenModel& screen) {
  first_.present(screen);
  second_.present(screen);
}

JoinedKeyboard::JoinedKeyboard(Keyboard& first, Keyboard& second)
    : first_(first), second_(second), epoll_(::epoll_create1(EPOLL_CLOEXEC)) {
  if (!epoll_) throw_errno(errno, "epoll for the consoles");
  for (const Keyboard* keyboard : {&first_, &second_}) {
    const int fd = keyboard->poll_fd();
    if (fd < 0) continue;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    if (::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, fd, &event) != 0)
      throw_errno(errno, "epoll for the consoles");
  }
}

std::string JoinedKeyboard::poll_key() {
  std::string key = first_.poll_key();
  if (key.empty()) key = second_.poll_key();
  return key;
}

}  // namespace platform
