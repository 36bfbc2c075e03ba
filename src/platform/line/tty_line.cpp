// The modem status register is rebuilt from TIOCMGET where the driver has modem lines;
// otherwise the carrier is what the descriptor shows (present until a hang-up). The
// line keeps CLOCAL set: the door watches DCD itself, as it did on a bare UART, and
// the driver must neither hang the line up nor hold output back on a carrier glitch.
// With CLOCAL set a dropped DCD hangs nothing up that a wait would wake for, so the
// modem watch wakes it.
#include "platform/line/tty_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>

#include "platform/line/line_failure.h"
#include "platform/line/tty_settings.h"
#include "platform/os/failure.h"
#include "platform/os/fd_io.h"

namespace platform {
namespace {

// A hang-up ends the visit within a second even where nothing wakes the wait for it.
constexpr double carrier_look_seconds = 1;

UniqueFd open_device(const std::string& path) {
  return open_fd(path, O_RDWR | O_NOCTTY | O_NONBLOCK, "open the caller's line " + path);
}

// Errors by which a driver says it has no modem lines at all.
bool no_modem_lines(int err) {
  return err == ENOTTY || err == EINVAL;
}

int status_from_lines(int lines) {
  int status = 0;
  if (lines & TIOCM_CAR) status |= msr_dcd;
  if (lines & TIOCM_RNG) status |= msr_ring;
  if (lines & TIOCM_DSR) status |= msr_dsr;
  if (lines & TIOCM_CTS) status |= msr_cts;
  return status;
}

}  // namespace

TtyLine::TtyLine(const std::string& path, std::string_view speed_text, const LineOptions& options)
    : DescriptorLine(open_device(path), path, options), path_(path) {
  configure(speed_text);
  int lines = 0;
  if (::ioctl(owned_fd(), TIOCMGET, &lines) == 0) {
    modem_lines_ = true;
    watch_ = std::make_unique<ModemWatch>(owned_fd(), lines);
  } else if (!no_modem_lines(errno)) {
    throw_line_failure(path_, "read the modem lines", errno);
  }
}

void TtyLine::configure(std::string_view speed_text) {
  const auto speed = speed_from_text(speed_text);
  const std::string bad_speed =
      path_ + ": the line cannot be set to the speed \"" + std::string(speed_text) + "\"";
  if (!speed) throw RuntimeFailure(failure_bad_file_name, bad_speed);
  termios settings{};
  if (::tcgetattr(owned_fd(), &settings) < 0) {
    if (errno == ENOTTY) throw RuntimeFailure(failure_device_unavailable, path_ + ": not a terminal");
    throw_line_failure(path_, "read the line settings", errno);
  }
  make_raw(settings);
  // Linux has no DSR flow control to clear; CRTSCTS is its only hardware flow control.
  settings.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | CRTSCTS | HUPCL);
  settings.c_cflag |= CREAD | CLOCAL;
  ::cfsetispeed(&settings, *speed);
  ::cfsetospeed(&settings, *speed);
  while (::tcsetattr(owned_fd(), TCSANOW, &settings) < 0) {
    if (errno == EINVAL) throw RuntimeFailure(failure_bad_file_name, bad_speed);
    if (errno != EINTR) throw_line_failure(path_, "set the line", errno);
  }
  // tcsetattr() succeeds when any part of the change took; a driver that kept its old
  // rate shows it only when read back.
  termios applied{};
  if (::tcgetattr(owned_fd(), &applied) < 0) throw_line_failure(path_, "read the line settings", errno);
  if (::cfgetospeed(&applied) != *speed) throw RuntimeFailure(failure_bad_file_name, bad_speed);
}

bool TtyLine::carrier() {
  if (!modem_lines_ && owned_fd() >= 0) return io().carrier();
  return carrier_in(modem_status());
}

int TtyLine::modem_status() {
  if (owned_fd() < 0) return last_status_;
  const bool carrier = io().carrier();
  int status = carrier ? msr_dcd : 0;
  if (modem_lines_) {
    if (watch_) watch_->take_changes();
    int lines = 0;
    if (::ioctl(owned_fd(), TIOCMGET, &lines) == 0) {
      status = status_from_lines(lines);
      if (!carrier) status &= ~msr_dcd;
    } else if (errno == EIO || errno == ENODEV || errno == ENXIO) {
      status = 0;  // the adapter has gone, and the call with it
    } else {
      throw_line_failure(path_, "read the modem lines", errno);
    }
  }
  last_status_ = status;
  return status;
}

int TtyLine::control_fd(UniqueFd& reopened) const {
  if (owned_fd() >= 0) return owned_fd();
  reopened = open_device(path_);
  return reopened.get();
}

int TtyLine::modem_control() {
  if (!modem_lines_) return DescriptorLine::modem_control();
  UniqueFd reopened;
  int lines = 0;
  if (::ioctl(control_fd(reopened), TIOCMGET, &lines) < 0)
    throw_line_failure(path_, "read the modem lines", errno);
  return ((lines & TIOCM_DTR) ? mcr_dtr : 0) | ((lines & TIOCM_RTS) ? mcr_rts : 0);
}

void TtyLine::set_modem_control(int value) {
  DescriptorLine::set_modem_control(value & (mcr_dtr | mcr_rts));
  if (!modem_lines_) return;
  // After close() the device is opened once more just for this: raising DTR at the
  // very end is what keeps the modem on the call for the host. HUPCL is off, so
  // closing the second descriptor leaves the lines as set.
  UniqueFd reopened;
  const int fd = control_fd(reopened);
  int raise = 0;
  int drop = 0;
  ((value & mcr_dtr) ? raise : drop) |= TIOCM_DTR;
  ((value & mcr_rts) ? raise : drop) |= TIOCM_RTS;
  if (::ioctl(fd, TIOCMBIS, &raise) < 0) throw_line_failure(path_, "raise the modem lines", errno);
  if (::ioctl(fd, TIOCMBIC, &drop) < 0) throw_line_failure(path_, "drop the modem lines", errno);
}

int TtyLine::modem_watch_fd() const {
  return watch_ ? watch_->poll_fd() : -1;
}

double TtyLine::carrier_look_interval() const {
  if (!watch_ || watch_->driver_waits()) return 0;
  return carrier_look_seconds;
}

void TtyLine::close() {
  if (owned_fd() < 0) return;
  watch_.reset();
  // The reading taken now is the one the close-down sees after the line is shut; a
  // line that fails even to be read on its way out has no carrier to report.
  try {
    modem_status();
  } catch (const RuntimeFailure&) {
    last_status_ &= ~msr_dcd;
  }
  DescriptorLine::close();
}

}  // namespace platform
