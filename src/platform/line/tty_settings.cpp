// Only the rates termios names are offered. Another rate (14400, a modem's speed but
// not a UART's) is refused rather than rounded, so the sysop sees the mismatch.
#include "platform/line/tty_settings.h"

#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

struct Rate {
  unsigned long bits_per_second;
  speed_t code;
};

// B0 is left out on purpose: setting it hangs the line up.
constexpr Rate rates[] = {
    {50, B50},         {75, B75},     {110, B110},   {134, B134},     {150, B150},
    {200, B200},       {300, B300},   {600, B600},   {1200, B1200},   {1800, B1800},
    {2400, B2400},     {4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400},
#ifdef B57600
    {57600, B57600},
#endif
#ifdef B115200
    {115200, B115200},
#endif
#ifdef B230400
    {230400, B230400},
#endif
#ifdef B460800
    {460800, B460800},
#endif
#ifdef B921600
    {921600, B921600},
#endif
};

}  // namespace

std::optional<speed_t> speed_from_text(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty() || text.size() > 9) return std::nullopt;
  unsigned long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  for (const Rate& rate : rates) {
    if (rate.bits_per_second == value) return rate.code;
  }
  return std::nullopt;
}

void make_raw(termios& settings) {
  settings.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                             IXON | IXOFF | IXANY | INPCK);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  settings.c_cflag |= CS8;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
}

TtyModeGuard::TtyModeGuard(int fd) : fd_(fd) {
  termios current{};
  if (::tcgetattr(fd_, &current) == 0) saved_ = current;
}

void TtyModeGuard::restore() {
  if (!saved_) return;
  // Not TCSADRAIN: a terminal whose output is held up must not keep the door from ending.
  while (::tcsetattr(fd_, TCSANOW, &*saved_) < 0 && errno == EINTR) {
  }
  saved_.reset();
}

}  // namespace platform
