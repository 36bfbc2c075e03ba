// The refusal's line in the log and its word to the caller, each given up quietly
// when the home or the line cannot take it: the launcher's standard error says the rest.
#include "tools/launch/refused_launch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>

#include "platform/files/whole_append.h"
#include "platform/line/connect_line.h"
#include "platform/os/unique_fd.h"

namespace bridge {
namespace {

// Long enough for a line that is merely slow, short enough that a host waiting on the
// launcher is not held.
constexpr int notice_wait_ms = 3000;

std::string log_line(const std::string& text, std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%m-%d-%Y %H:%M:%S", &local);
  std::string line = std::string(stamp) + " dicey-launch: ";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte != 127) line += c;
  }
  return line + "\r\n";
}

// One write of the notice, once the line takes output.
void send_notice(int fd) {
  pollfd p{fd, POLLOUT, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, notice_wait_ms);
  } while (ready < 0 && errno == EINTR);
  if (ready != 1 || (p.revents & POLLOUT) == 0) return;
  const std::size_t size = std::strlen(refusal_notice);
  // A caller who hung up on a pipe must not end the launcher by SIGPIPE.
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &before);
  ssize_t n;
  do {
    n = ::send(fd, refusal_notice, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == ENOTSOCK) n = ::write(fd, refusal_notice, size);
  } while (n < 0 && errno == EINTR);
  ::sigaction(SIGPIPE, &before, nullptr);
}

std::optional<int> handed_over(const std::string& line) {
  for (const char* prefix : {"telnet:", "fd:"}) {
    if (line.starts_with(prefix)) {
      try {
        return std::stoi(line.substr(std::strlen(prefix)));
      } catch (const std::exception&) {
        return std::nullopt;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::string log_refusal(const std::filesystem::path& home, const std::string& text, std::time_t now) {
  struct stat st {};
  if (::stat(home.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "no home folder " + home.string();
  const bool may_make = st.st_uid == ::geteuid();
  const std::filesystem::path log = home / "DICEY.LOG";
  const platform::UniqueFd fd(::open(
      log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (may_make ? O_CREAT : 0), 0666));
  if (!fd) return "cannot write " + log.string() + ": " + std::strerror(errno);
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return log.string() + " is no plain file";
  try {
    platform::append_whole(fd.get(), log_line(text, now), log.string());
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

void tell_caller(const std::string& line) {
  if (line == "stdio") {
    send_notice(STDOUT_FILENO);
  } else if (const auto handle = handed_over(line)) {
    struct stat st {};
    // Only the caller's connection as the host passed it, never a file in its place.
    if (::fstat(*handle, &st) == 0 && (S_ISSOCK(st.st_mode) || ::isatty(*handle))) send_notice(*handle);
  } else if (line.starts_with("connect:")) {
    try {
      const auto connected = platform::connect_line(line.substr(std::strlen("connect:")), {},
                                                    std::chrono::milliseconds(notice_wait_ms));
      send_notice(connected->poll_fd());
    } catch (const std::exception&) {
      // Nobody to tell.
    }
  } else if (line.starts_with('/')) {
    const platform::UniqueFd port(::open(line.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (port && ::isatty(port.get())) send_notice(port.get());
  }
}

}  // namespace bridge
