// Each address the name gives is tried in turn, without waiting longer than the time
// limit in all; the socket is connected without blocking and waited for in poll().
#include "platform/line/connect_line.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/os/failure.h"
#include "platform/os/unique_fd.h"

namespace platform {
namespace {

// Connects `fd` to `a` by `deadline`; the errno of the failure, or 0.
int connect_by(int fd, const addrinfo& a, std::chrono::steady_clock::time_point deadline) {
  if (::connect(fd, a.ai_addr, a.ai_addrlen) == 0) return 0;
  if (errno != EINPROGRESS) return errno;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return ETIMEDOUT;
    pollfd p{fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return errno;
    if (ready == 0) return ETIMEDOUT;
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
    return error;
  }
}

}  // namespace

std::unique_ptr<FdLine> connect_line(std::string_view address, const LineOptions& options,
                                     std::chrono::milliseconds time_limit) {
  const std::string setting(address);
  const auto colon = address.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == address.size())
    throw RuntimeFailure(failure_bad_file_name, "connect: \"" + setting + "\" is no HOST:PORT");
  std::string host(address.substr(0, colon));
  const std::string port(address.substr(colon + 1));
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int error = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); error != 0)
    throw RuntimeFailure(failure_device_unavailable, "connect " + setting + ": " + ::gai_strerror(error));

  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  int last_error = ECONNREFUSED;
  UniqueFd fd;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    UniqueFd attempt(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
    if (!attempt) {
      last_error = errno;
      continue;
    }
    last_error = connect_by(attempt.get(), *a, deadline);
    if (last_error == 0) {
      fd = std::move(attempt);
      break;
    }
  }
  ::freeaddrinfo(found);
  if (!fd)
    throw RuntimeFailure(failure_device_unavailable, "connect " + setting + ": " + std::strerror(last_error));
  return std::make_unique<FdLine>(fd.release(), options);
}

}  // namespace platform
