// The door's process: started in its folder with the caller's end of the line, read
// and written until a marker, waited for, and its standard error kept.
#include "e2e/door_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace e2e {
namespace {

double seconds_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int run(std::vector<std::string> args, const std::string& dir) {
  pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

DoorProcess::DoorProcess(const std::vector<std::string>& pcbsetup_args) {
  for (const auto& entry : std::filesystem::directory_iterator(DICEY_SOURCE_DIR "/demo")) {
    std::filesystem::copy_file(entry.path(), dir_.path() + "/" + entry.path().filename().string());
  }
  std::vector<std::string> args{PCBSETUP_PATH};
  args.insert(args.end(), pcbsetup_args.begin(), pcbsetup_args.end());
  if (run(args, dir_.path()) != 0) throw std::runtime_error("pcbsetup failed");
}

DoorProcess::~DoorProcess() {
  if (pid_ > 0 && !wait_exit(0)) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (stderr_read_ >= 0) ::close(stderr_read_);
  if (stderr_write_ >= 0) ::close(stderr_write_);
}

void DoorProcess::capture_stderr() {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  stderr_read_ = fds[0];
  stderr_write_ = fds[1];
}

std::string DoorProcess::stderr_text() {
  std::string text;
  if (stderr_read_ < 0) return text;
  char buf[4096];
  ssize_t n = 0;
  while ((n = ::read(stderr_read_, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  return text;
}

void DoorProcess::apply_limits() const {
  if (file_size_limit_ == RLIM_INFINITY) return;
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = file_size_limit_;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  // As a host leaves it: the door itself must keep a write past the limit from ending it.
  ::signal(SIGXFSZ, SIG_DFL);
}

void DoorProcess::exec_door() {
  std::vector<char*> argv{const_cast<char*>(DICEY_PATH)};
  for (std::string& a : arguments_) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(DICEY_PATH, argv.data());
  ::_exit(127);
}

void DoorProcess::start(int caller_fd, const std::string& line, const std::vector<std::string>& env) {
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ != 0) {
    if (stderr_write_ >= 0) ::close(std::exchange(stderr_write_, -1));
    return;
  }
  if (::chdir(dir_.path().c_str()) != 0) ::_exit(127);
  int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, 0);
  ::dup2(null, 1);
  if (stderr_write_ >= 0) {
    ::dup2(stderr_write_, 2);
  } else if (!stderr_name_.empty()) {
    ::dup2(::open(stderr_name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
  } else {
    ::dup2(null, 2);
  }
  apply_limits();
  if (caller_fd >= 0) {
    ::dup2(caller_fd, 3);
    ::setenv("DICEY_COM1", line.c_str(), 1);
  }
  for (int fd = 4; fd < 256; ++fd) ::close(fd);
  if (close_standard_streams_) {
    for (int fd = 0; fd <= 2; ++fd) ::close(fd);
  }
  for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
  exec_door();
}

void DoorProcess::start_on_console(int tty, const std::string& term, const std::vector<std::string>& env) {
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ != 0) return;
  if (::chdir(dir_.path().c_str()) != 0) ::_exit(127);
  ::setsid();
  ::ioctl(tty, TIOCSCTTY, 0);
  ::dup2(tty, 0);
  ::dup2(tty, 1);
  ::dup2(tty, 2);
  for (int fd = 3; fd < 256; ++fd) ::close(fd);
  ::setenv("TERM", term.c_str(), 1);
  for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
  exec_door();
}

std::string read_until(int fd, const std::string& marker, double seconds) {
  std::string data;
  const double end = seconds_now() + seconds;
  while (data.find(marker) == std::string::npos) {
    const double left = end - seconds_now();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  return data;
}

void send(int fd, const std::string& bytes) {
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("send to the door failed");
}

bool DoorProcess::wait_exit(double seconds) {
  if (pid_ <= 0) return true;
  const double end = seconds_now() + seconds;
  for (;;) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return true;
    }
    if (seconds_now() >= end) return false;
    ::usleep(10000);
  }
}

bool DoorProcess::drain_until_exit(int fd, double seconds) {
  const double end = seconds_now() + seconds;
  while (!wait_exit(0)) {
    if (seconds_now() >= end) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) > 0) {
      char buf[4096];
      if (::read(fd, buf, sizeof buf) <= 0) ::usleep(10000);
    }
  }
  return true;
}

void DoorProcess::signal(int sig) {
  ::kill(pid_, sig);
}

double DoorProcess::cpu_seconds() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/schedstat");
  double ns = 0;
  stat >> ns;
  return ns / 1e9;
}

}  // namespace e2e
