// The refusals of the league tool, on stderr and in the visit log.
#include "tools/league/league_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/os/unique_fd.h"
#include "tools/league/league_text.h"

namespace league {

std::string visit_log_line(const std::string& text, std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%m-%d-%Y %H:%M:%S", &local);
  return std::string(stamp) + " " + cleaned(text) + "\r\n";
}

void LeagueLog::refuse(const std::string& text, std::time_t now) {
  ++refusals_;
  const std::string said = cleaned(text);
  std::fprintf(stderr, "dicey-league: %s\n", said.c_str());
  if (home_.empty()) return;
  const std::string line = visit_log_line("dicey-league: " + said, now);
  platform::UniqueFd fd(
      ::open((home_ + "/DICEY.LOG").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
  if (!fd) {
    std::perror("dicey-league: DICEY.LOG");
    return;
  }
  // One write or none: a short write would leave half a line for the next node to end.
  const ssize_t n = ::write(fd.get(), line.data(), line.size());
  if (n != static_cast<ssize_t>(line.size())) std::fprintf(stderr, "dicey-league: DICEY.LOG: short write\n");
}

}  // namespace league
