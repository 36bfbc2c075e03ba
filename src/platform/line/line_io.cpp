// Reads fill the buffer only once it is empty, so the door never holds more than one
// read's worth of the caller's input and chars_waiting() never blocks. Errors that
// mean the other end is gone are a lost carrier; any other error is failure 57.
// Only a send that finds the line full looks at the host's signals. A full line is
// stalled only while nothing leaves it: a caller reading slowly shrinks what waits for
// it long before the line has room for another write.
#include "platform/line/line_io.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>

#include "platform/line/line_failure.h"
#include "platform/line/unread_by_peer.h"
#include "platform/os/failure.h"

namespace platform {
namespace {

// The caller types slowly; one read of this size holds any burst worth keeping.
constexpr std::size_t read_chunk = 256;

constexpr std::string_view channel_line_end = "\r";

// How long a full line waits before it first looks at what waits for the caller: a
// caller who reads at once has made room by then, and pays nothing for the look.
constexpr std::chrono::milliseconds queue_look{1000};

// Errors of a connection or terminal whose other end has gone away.
bool caller_gone(int err) {
  switch (err) {
    case EPIPE:
    case ECONNRESET:
    case ECONNABORTED:
    case ENOTCONN:
    case ETIMEDOUT:
    case EIO:  // a tty after a hang-up
      return true;
    default:
      return false;
  }
}

int flags_of(int fd, const std::string& name) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) {
    throw RuntimeFailure(failure_device_unavailable,
                         name + ": descriptor " + std::to_string(fd) + " is not open");
  }
  return flags;
}

// Returns the flags to put back later, or -1 when there is nothing to undo.
int make_non_blocking(int fd, int flags, const std::string& name) {
  if (flags & O_NONBLOCK) return -1;
  if (::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) throw_line_failure(name, "set non-blocking", errno);
  return flags;
}

}  // namespace

LineIo::LineIo(int in_fd, int out_fd, std::string name, const LineOptions& options)
    : in_fd_(in_fd),
      out_fd_(out_fd),
      name_(std::move(name)),
      signals_(options.signals ? options.signals : &no_signals_),
      stall_limit_(options.stall_limit),
      leave_limit_(options.leave_limit) {
  // Both sets of flags are taken before either is changed: standard input and output
  // often share one open file, and the flags put back must be the original ones.
  const int in_original = flags_of(in_fd_, name_);
  const int out_original = flags_of(out_fd_, name_);
  in_flags_ = make_non_blocking(in_fd_, in_original, name_);
  if (out_fd_ != in_fd_) out_flags_ = make_non_blocking(out_fd_, out_original, name_);
  // An echo must leave at once, not wait for Nagle's algorithm to gather more. A
  // descriptor that is no TCP socket refuses the option, and that is as it should be.
  const int on = 1;
  (void)::setsockopt(out_fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  struct stat out_stat {};
  out_is_socket_ = ::fstat(out_fd_, &out_stat) == 0 && S_ISSOCK(out_stat.st_mode);
  if (out_is_socket_) {
    int domain = 0;
    int type = 0;
    socklen_t size = sizeof domain;
    (void)::getsockopt(out_fd_, SOL_SOCKET, SO_DOMAIN, &domain, &size);
    size = sizeof type;
    (void)::getsockopt(out_fd_, SOL_SOCKET, SO_TYPE, &type, &size);
    out_is_local_stream_ = domain == AF_UNIX && type == SOCK_STREAM;
  }
}

// A Unix socket's own queue shrinks only by whole writes, its reader's by every byte.
// A pty counts nothing and stays at 0: that line is judged by its writes alone.
long LineIo::queued_out() const {
  if (out_is_local_stream_) {
    if (const long unread = unread_by_peer(out_fd_); unread >= 0) return unread;
  }
  int queued = 0;
  if (::ioctl(out_fd_, out_is_socket_ ? SIOCOUTQ : TIOCOUTQ, &queued) < 0) return -1;
  return queued;
}

void LineIo::close() {
  if (closed_) return;
  closed_ = true;
  if (in_flags_ >= 0) ::fcntl(in_fd_, F_SETFL, in_flags_);
  if (out_flags_ >= 0) ::fcntl(out_fd_, F_SETFL, out_flags_);
  in_fd_ = out_fd_ = -1;
}

void LineIo::fill() {
  if (closed_ || lost_ || next_ < buffer_.size()) return;
  buffer_.resize(read_chunk);
  next_ = 0;
  for (;;) {
    const ssize_t n = ::read(in_fd_, buffer_.data(), read_chunk);
    if (n > 0) {
      buffer_.resize(static_cast<std::size_t>(n));
      return;
    }
    buffer_.clear();
    if (n == 0) {
      lost_ = true;
      return;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return;
    if (caller_gone(errno)) {
      lost_ = true;
      return;
    }
    throw_line_failure(name_, "read", errno);
  }
}

int LineIo::chars_waiting() {
  fill();
  return static_cast<int>(buffer_.size() - next_);
}

int LineIo::read_char() {
  fill();
  if (next_ == buffer_.size()) throw_line_failure(name_, "no character waiting");
  return static_cast<unsigned char>(buffer_[next_++]);
}

// Looks without reading: a character taken in here would sit in the buffer where the
// wait's poll() cannot see it.
bool LineIo::carrier() {
  if (closed_ || lost_) return !lost_;
  pollfd p{in_fd_, POLLIN | POLLRDHUP, 0};
  while (::poll(&p, 1, 0) < 0) {
    if (errno != EINTR) throw_line_failure(name_, "poll", errno);
  }
  if (p.revents & POLLNVAL) throw_line_failure(name_, "the descriptor was closed");
  // A hung-up tty reports POLLERR beside POLLHUP, and a reset socket POLLERR alone.
  if (p.revents & (POLLHUP | POLLERR)) lost_ = true;
  // A socket whose caller has stopped sending is gone once all it sent has been read.
  if ((p.revents & POLLRDHUP) && next_ == buffer_.size()) {
    int queued = 0;
    if (::ioctl(in_fd_, FIONREAD, &queued) == 0 && queued == 0) lost_ = true;
  }
  return !lost_;
}

void LineIo::send(std::string_view bytes, bool line_end) {
  send(std::span<const std::string_view>(&bytes, 1), line_end);
}

void LineIo::send(std::span<const std::string_view> parts, bool line_end) {
  if (closed_) throw_line_failure(name_, "send on a closed line");
  if (parts.size() > max_parts) throw std::invalid_argument("LineIo::send: more than max_parts parts");
  // The serial channel's line end is a CR; it leaves in the same write as the parts,
  // straight from the caller's bytes. Only what the line does not take at once is kept.
  iovec iov[max_parts + 1] = {};
  int count = 0;
  std::size_t total = 0;
  for (const std::string_view part : parts) {
    if (part.empty()) continue;
    iov[count++] = {const_cast<char*>(part.data()), part.size()};
    total += part.size();
  }
  if (line_end) {
    iov[count++] = {const_cast<char*>(channel_line_end.data()), channel_line_end.size()};
    total += channel_line_end.size();
  }
  std::size_t done = 0;
  try {
    // Even an empty send is one write: it is how a line learns that the caller has gone.
    done = write_once(iov, std::max(count, 1), total);
  } catch (...) {
    keep_unsent(iov, count, 0);
    throw;
  }
  keep_unsent(iov, count, done);
  if (!unsent_.empty()) write_unsent();
}

void LineIo::keep_unsent(const iovec* iov, int count, std::size_t done) {
  unsent_.clear();
  for (int i = 0; i < count; ++i) {
    const std::size_t skip = std::min(done, iov[i].iov_len);
    done -= skip;
    unsent_.append(static_cast<const char*>(iov[i].iov_base) + skip, iov[i].iov_len - skip);
  }
}

std::size_t LineIo::write_once(iovec* iov, int count, std::size_t total) {
  if (lost_ || dropping_) return total;
  for (;;) {
    msghdr message{};
    message.msg_iov = iov;
    message.msg_iovlen = static_cast<std::size_t>(count);
    // On a socket a vanished caller must not raise SIGPIPE, whoever handles signals.
    const ssize_t n =
        out_is_socket_ ? ::sendmsg(out_fd_, &message, MSG_NOSIGNAL) : ::writev(out_fd_, iov, count);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    if (caller_gone(errno)) {
      lost_ = true;
      return total;
    }
    throw_line_failure(name_, "send", errno);
  }
}

void LineIo::finish_send() {
  if (unsent_.empty()) return;
  if (closed_) throw_line_failure(name_, "send on a closed line");
  write_unsent();
}

void LineIo::write_unsent() {
  std::size_t done = 0;
  try {
    using std::chrono::steady_clock;
    const auto started = steady_clock::now();
    auto deadline = started + stall_limit_;
    // Since when the line has been full, and what then waited for the caller (-1 unknown).
    steady_clock::time_point full_since{};
    bool full = false;
    bool looked = false;
    long queued_before = -1;
    const auto look_after = std::min<std::chrono::milliseconds>(queue_look, stall_limit_ / 4);
    while (done < unsent_.size() && !lost_ && !dropping_) {
      const char* rest = unsent_.data() + done;
      const std::size_t size = unsent_.size() - done;
      // On a socket a vanished caller must not raise SIGPIPE, whoever handles signals.
      const ssize_t n =
          out_is_socket_ ? ::send(out_fd_, rest, size, MSG_NOSIGNAL) : ::write(out_fd_, rest, size);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        deadline = steady_clock::now() + stall_limit_;
        full = false;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
        const auto now = steady_clock::now();
        if (!std::exchange(full, true)) {
          full_since = now;
          looked = false;
        }
        const auto look_at = full_since + look_after;
        if (!looked && now >= look_at) {
          looked = true;
          queued_before = queued_out();
        } else if (looked && now >= deadline) {
          // The caller still reads: a new stall limit from here.
          const long queued = queued_out();
          if (queued >= 0 && queued_before >= 0 && queued < queued_before) deadline = now + stall_limit_;
          queued_before = queued;
        }
        wait_writable(started, deadline, looked ? deadline : std::min(deadline, look_at));
        continue;
      }
      if (caller_gone(errno)) {
        lost_ = true;
        break;
      }
      throw_line_failure(name_, "send", errno);
    }
  } catch (...) {
    unsent_.erase(0, done);
    throw;
  }
  unsent_.clear();  // all sent, or nowhere to go
}

// `deadline` is when the line counts as stalled, `wake` when the send looks again at
// the latest; the send began at `started`.
void LineIo::wait_writable(std::chrono::steady_clock::time_point started,
                           std::chrono::steady_clock::time_point deadline,
                           std::chrono::steady_clock::time_point wake) {
  using std::chrono::milliseconds;
  // A hang-up is the caller gone: the next carrier check ends the visit.
  if (signals_->hangup_received()) {
    lost_ = true;
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  bool leaving = false;
  // Once the host has asked the door to end, a full line gets only the short bound;
  // then its output goes nowhere, the carrier kept, and the leaving sequence runs on.
  if (signals_->terminate_received()) {
    if (!leave_seen_) leave_seen_ = now;
    const auto leave_deadline = std::max(started, *leave_seen_) + leave_limit_;
    if (leave_deadline <= deadline) {
      deadline = leave_deadline;
      leaving = true;
    }
  }
  const auto left = std::chrono::ceil<milliseconds>(deadline - now);
  if (leaving) wake = deadline;
  if (left.count() <= 0) {
    if (leaving) {
      dropping_ = true;
      return;
    }
    throw_line_failure(
        name_, "the line has taken nothing for " + std::to_string(stall_limit_.count() / 1000) + " seconds");
  }
  pollfd p[2] = {{out_fd_, POLLOUT, 0}, {signals_->poll_fd(), POLLIN, 0}};
  const nfds_t count = p[1].fd >= 0 ? 2 : 1;
  // A poll that returns early for any reason sends the caller back to write(), which
  // tells a full line (EAGAIN) from a broken one, and back here to look at the signals.
  const auto timeout =
      std::max(milliseconds(0), std::chrono::ceil<milliseconds>(std::min(wake, deadline) - now));
  if (::poll(p, count, static_cast<int>(timeout.count())) < 0 && errno != EINTR) {
    throw_line_failure(name_, "poll", errno);
  }
}

}  // namespace platform
