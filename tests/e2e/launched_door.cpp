// The launcher's process and the home folder it runs the door in.
#include "e2e/launched_door.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace {

// The steady clock keeps a change of the system time from stretching or cutting a wait.
double seconds_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

DoorHome::DoorHome() {
  for (const auto& entry : std::filesystem::directory_iterator(DICEY_SOURCE_DIR "/demo")) {
    std::filesystem::copy_file(entry.path(), dir_.file(entry.path().filename().string()));
  }
}

// A zero wait still polls once, so a launcher that has already ended is only reaped; one still
// running is killed, then reaped so that no zombie stays.
LaunchedDoor::~LaunchedDoor() {
  if (pid_ > 0 && wait_exit(0) < 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

void LaunchedDoor::start(const std::vector<std::string>& args, const Setup& setup) {
  const std::string errors = scratch_.file("stderr");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ != 0) return;
  int null = ::open("/dev/null", O_RDWR);
  int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (setup.tty >= 0) {
    ::setsid();
    ::ioctl(setup.tty, TIOCSCTTY, 0);
    ::dup2(setup.tty, 0);
    ::dup2(setup.tty, 1);
  } else {
    ::dup2(null, 0);
    ::dup2(::open(scratch_.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
  }
  ::dup2(err, 2);
  // This comes before the closing loop, which would otherwise close line_fd before it was copied.
  if (setup.line_fd >= 0) ::dup2(setup.line_fd, setup.as_fd);
  // Descriptors inherited from the test go, such as the caller's end of a socket pair: a copy held
  // here would hide the caller's hanging up.
  for (int fd = 3; fd < 256; ++fd) {
    if (fd != setup.as_fd || setup.line_fd < 0) ::close(fd);
  }
  ::unsetenv("DICEY_CONSOLE");
  ::unsetenv("DICEY_COM1");
  ::setenv("TERM", "xterm", 1);
  // putenv keeps the pointer itself, so the strings in setup must last until execv.
  for (const std::string& entry : setup.env) ::putenv(const_cast<char*>(entry.c_str()));
  if (!setup.folder.empty() && ::chdir(setup.folder.c_str()) != 0) ::_exit(126);
  // The group changes first, because a process that has given up root may no longer change it.
  if (setup.user != 0 && (::setgid(setup.user) != 0 || ::setuid(setup.user) != 0)) ::_exit(126);
  std::vector<char*> argv{const_cast<char*>(setup.launcher.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// Gives the exit status, or 128 plus the signal number: SIGKILL (9) gives 137. It is -1 on
// timeout, and also once the launcher has been reaped, as pid_ is then -1.
int LaunchedDoor::wait_exit(double seconds) {
  if (pid_ <= 0) return -1;
  const double end = seconds_now() + seconds;
  for (;;) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (seconds_now() >= end) return -1;
    ::usleep(10000);
  }
}

std::string LaunchedDoor::errors() const {
  return scratch_.read("stderr");
}

// With a tty, standard output goes there and no file is made, so this is empty.
std::string LaunchedDoor::output() const {
  return scratch_.exists("stdout") ? scratch_.read("stdout") : std::string();
}

// Takes the first child the kernel lists; 0 when there is none or the launcher has been reaped.
pid_t LaunchedDoor::door_pid() const {
  std::ifstream children("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children");
  pid_t child = 0;
  children >> child;
  return child;
}

std::vector<std::string> LaunchedDoor::door_environment() const {
  std::ifstream in("/proc/" + std::to_string(door_pid()) + "/environ", std::ios::binary);
  std::vector<std::string> env;
  for (std::string entry; std::getline(in, entry, '\0');) env.push_back(entry);
  return env;
}

}  // namespace e2e
