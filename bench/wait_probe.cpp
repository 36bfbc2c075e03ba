// Drives the real door from outside, as a caller on a socketpair, and measures its
// waits: how often it wakes and how much CPU it takes while a silent caller sits at the
// table prompt, and how long each typed key takes to come back as its echo, with or
// without a console watcher reading. `cat` on the same kind of socket is the limit of
// an echo. scripts/bench-wait runs it; each figure is printed as "name value".
//
//   dicey_wait_probe idle DOOR GAME_DIR SECONDS [watch]
//   dicey_wait_probe echo DOOR GAME_DIR KEYS [watch]
//   dicey_wait_probe cat KEYS
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/screen/console_protocol.h"

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "dicey_wait_probe: %s\n", why.c_str());
  std::exit(2);
}

// Reads what the other end sends within `timeout_ms`; "" once it has closed.
std::string read_some(int fd, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) fail("the door sent nothing for " + std::to_string(timeout_ms) + " ms");
  char buffer[65536];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(n));
}

void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) fail("the door's line is gone");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The door on one end of a socketpair, its console socket in the game folder.
struct Door {
  pid_t pid = -1;
  int line = -1;
  std::string console_path;
};

Door start_door(const std::string& door, const std::string& dir) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) fail("socketpair");
  Door d;
  d.console_path = dir + "/console.sock";
  d.pid = ::fork();
  if (d.pid < 0) fail("fork");
  if (d.pid == 0) {
    ::close(ends[0]);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    const std::string com = "fd:" + std::to_string(ends[1]);
    ::setenv("DICEY_COM1", com.c_str(), 1);
    ::setenv("DICEY_CONSOLE", d.console_path.c_str(), 1);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execl(door.c_str(), door.c_str(), "DOOR.CFG", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ends[1]);
  d.line = ends[0];
  return d;
}

// Answers the opening screen's pages until the table asks for a bet.
void reach_table_prompt(const Door& door) {
  std::string seen;
  for (;;) {
    const std::string got = read_some(door.line, 10000);
    if (got.empty()) fail("the door ended before the table prompt");
    seen += got;
    if (const auto more = seen.find("More  Y/N  ? "); more != std::string::npos) {
      send_all(door.line, "\r");
      seen.erase(0, more + 13);
      continue;
    }
    const auto prompt = seen.find("Select Bet");
    if (prompt != std::string::npos && seen.find("> ", prompt) != std::string::npos) break;
  }
  // Whatever follows the prompt (the status clock, nothing else) has settled.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  pollfd p{door.line, POLLIN, 0};
  while (::poll(&p, 1, 0) > 0 && !read_some(door.line, 0).empty()) {
  }
}

void stop_door(Door& door) {
  send_all(door.line, "q\r");
  for (;;) {
    pollfd p{door.line, POLLIN, 0};
    if (::poll(&p, 1, 30000) <= 0) break;
    char buffer[4096];
    if (::read(door.line, buffer, sizeof buffer) <= 0) break;
  }
  ::close(door.line);
  int status = 0;
  ::waitpid(door.pid, &status, 0);
}

struct Use {
  long long switches = 0;  // voluntary and nonvoluntary context switches
  long long ticks = 0;     // utime + stime
  long long cpu_ns = 0;    // time on a CPU, to the nanosecond
};

Use use_of(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  Use use;
  std::ifstream status(proc + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
      use.switches += std::atoll(line.substr(line.find(':') + 1).c_str());
  }
  std::ifstream stat_file(proc + "/stat");
  std::string stat((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
  // The fields after the command name, which may hold blanks, start after its ')'.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) use.ticks += std::atoll(field.c_str());
  }
  std::ifstream schedstat(proc + "/schedstat");
  schedstat >> use.cpu_ns;
  return use;
}

void print_latencies(const char* name, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double share) {
    const auto index = static_cast<std::size_t>(std::ceil(share * static_cast<double>(ms.size()))) - 1;
    return ms[std::min(index, ms.size() - 1)];
  };
  const auto slow = std::count_if(ms.begin(), ms.end(), [](double v) { return v >= 50; });
  std::printf("%s_p50_ms %.4f\n%s_p99_ms %.4f\n%s_max_ms %.4f\n%s_over_50ms %ld\n", name, at(0.5), name,
              at(0.99), name, ms.back(), name, static_cast<long>(slow));
}

// Times `keys` keys, each from its send to the last byte of its echo: a letter comes
// back as itself (after the echo colour), a rub-out as BS, blank, BS.
std::vector<double> time_echoes(int fd, int keys) {
  std::vector<double> ms;
  ms.reserve(static_cast<std::size_t>(keys));
  for (int i = 0; i < keys; ++i) {
    const bool letter = i % 2 == 0;
    const char key = letter ? 'x' : '\b';
    int wanted = letter ? 1 : 2;
    const auto start = Clock::now();
    send_all(fd, std::string_view(&key, 1));
    while (wanted > 0) {
      const std::string got = read_some(fd, 10000);
      if (got.empty()) fail("the echo's line closed");
      wanted -= static_cast<int>(std::count(got.begin(), got.end(), key));
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return ms;
}

// A console watcher that reads everything the door sends it, as fast as it comes.
class Watcher {
 public:
  explicit Watcher(const std::string& path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      fail("no console socket at " + path);
    const std::string hello = platform::console::encode_hello(platform::console::Purpose::watch);
    send_all(fd_, hello);
    reader_ = std::thread([this] {
      char buffer[65536];
      for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) return;
        received_ += n;
      }
    });
  }
  ~Watcher() {
    ::shutdown(fd_, SHUT_RDWR);
    reader_.join();
    ::close(fd_);
  }
  // The door has sent the welcome and its screen.
  bool attached() const { return received_ > 0; }

 private:
  int fd_ = -1;
  std::atomic<long long> received_{0};
  std::thread reader_;
};

// Attaches a watcher and waits until the door has taken it.
std::unique_ptr<Watcher> attach_watcher(const Door& door) {
  auto watcher = std::make_unique<Watcher>(door.console_path);
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!watcher->attached()) {
    if (Clock::now() > deadline) fail("the door did not take the watcher");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return watcher;
}

int idle(const std::string& door_path, const std::string& dir, double seconds, bool watched) {
  Door door = start_door(door_path, dir);
  reach_table_prompt(door);
  Use before;
  Use after;
  {
    std::unique_ptr<Watcher> watcher;
    if (watched) watcher = attach_watcher(door);
    before = use_of(door.pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    after = use_of(door.pid);
  }
  stop_door(door);
  const std::string name = watched ? "idle_watched" : "idle";
  const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
  const char* n = name.c_str();
  std::printf("%s_wakeups_per_s %.4f\n", n, static_cast<double>(after.switches - before.switches) / seconds);
  std::printf("%s_cpu_ticks %lld\n", n, after.ticks - before.ticks);
  std::printf("%s_cpu_percent_stat %.5f\n", n,
              static_cast<double>(after.ticks - before.ticks) / tick / seconds * 100);
  std::printf("%s_cpu_percent %.5f\n", n,
              static_cast<double>(after.cpu_ns - before.cpu_ns) / 1e9 / seconds * 100);
  return 0;
}

int echo(const std::string& door_path, const std::string& dir, int keys, bool watched) {
  Door door = start_door(door_path, dir);
  reach_table_prompt(door);
  std::vector<double> ms;
  {
    std::unique_ptr<Watcher> watcher;
    if (watched) watcher = attach_watcher(door);
    ms = time_echoes(door.line, keys);
  }
  stop_door(door);
  print_latencies(watched ? "echo_watched" : "echo", std::move(ms));
  return 0;
}

int cat_echo(int keys) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) fail("socketpair");
  const pid_t pid = ::fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    ::dup2(ends[1], STDIN_FILENO);
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[0]);
    ::close(ends[1]);
    ::execlp("cat", "cat", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ends[1]);
  // cat sends back what it reads: a letter, then BS as the door's rub-out would.
  std::vector<double> ms;
  for (int i = 0; i < keys; ++i) {
    const char key = i % 2 == 0 ? 'x' : '\b';
    const auto start = Clock::now();
    send_all(ends[0], std::string_view(&key, 1));
    int wanted = 1;
    while (wanted > 0) {
      const std::string got = read_some(ends[0], 10000);
      if (got.empty()) fail("cat ended");
      wanted -= static_cast<int>(std::count(got.begin(), got.end(), key));
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  ::close(ends[0]);
  ::waitpid(pid, nullptr, 0);
  print_latencies("cat", std::move(ms));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if ((args.size() == 4 || args.size() == 5) && args[0] == "idle")
    return idle(args[1], args[2], std::atof(args[3].c_str()), args.size() == 5 && args[4] == "watch");
  if ((args.size() == 4 || args.size() == 5) && args[0] == "echo")
    return echo(args[1], args[2], std::atoi(args[3].c_str()), args.size() == 5 && args[4] == "watch");
  if (args.size() == 2 && args[0] == "cat") return cat_echo(std::atoi(args[1].c_str()));
  std::fprintf(stderr,
               "usage: dicey_wait_probe idle DOOR GAME_DIR SECONDS [watch]\n"
               "       dicey_wait_probe echo DOOR GAME_DIR KEYS [watch]\n"
               "       dicey_wait_probe cat KEYS\n");
  return 2;
}
