// The door program: builds the real machine (clock, random source, files, the sysop's
// console, the caller's line) and runs one visit on it. Nothing escapes as a crash,
// and the console is restored on every way out. A failure is told once more on the
// standard error after the console is gone, and the exit status says how it ended.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "door/visit.h"
#include "platform/console/console_server.h"
#include "platform/console/curses_console.h"
#include "platform/console/joined_console.h"
#include "platform/files/files.h"
#include "platform/line/serial_line_factory.h"
#include "platform/os/clock.h"
#include "platform/os/environment.h"
#include "platform/os/posix_signals.h"
#include "platform/os/random_source.h"
#include "platform/os/standard_options.h"
#include "platform/os/waiter.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen_model.h"

extern char** environ;

namespace {

constexpr const char* usage_text =
    "usage: dicey CONFIG [/NETWORK]\n"
    "Runs one visit of the DICEY craps door for the caller that PCBoard's files describe, in\n"
    "the door's home folder (the current directory). Hosts start it through dicey-launch\n"
    "(see dicey-launch --help), which writes these files from the host's drop file.\n"
    "\n"
    "  CONFIG      the door configuration file: the port (COM1, COM2 or NONE), the path of\n"
    "              PCBOARD.SYS, an item not used, the path of the player file\n"
    "  /NETWORK    several nodes share the player file and the screens\n"
    "  --help, -h  show this text\n"
    "  --version   show the version\n";

std::vector<std::string> environment_strings() {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) env.emplace_back(*e);
  return env;
}

// A host may start the door with a standard stream closed. The next descriptor the door
// opened would take its place: the signal pipe as the caller's standard streams, so that
// the door read its own output as keys, or a data file as the standard error.
void keep_standard_streams_open() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor is `fd` itself.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

std::string argument_text(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

// The sysop's terminal, or none where the door has no terminal (a host that gives it
// none, output into a pipe or a file, a caller on the standard streams, an unknown
// TERM). Without it, and without a console socket, a remote caller's visit keeps the
// screen in memory only, and a local caller's cannot take place.
std::unique_ptr<platform::CursesConsole> open_console(const std::vector<std::string>& env) {
  for (const char* port : {"COM1", "COM2"}) {
    if (platform::line_uses_stdio(port, env)) return nullptr;
  }
  if (!platform::CursesConsole::usable()) return nullptr;
  try {
    return std::make_unique<platform::CursesConsole>();
  } catch (const std::exception&) {
    return nullptr;  // an unknown TERM
  }
}

// The sysop's consoles: the terminal's, the console socket's (DICEY_CONSOLE=PATH), both
// or neither, offered to the terminal as one display and one keyboard.
class SysopConsoles {
 public:
  SysopConsoles(const std::vector<std::string>& env, platform::Clock& clock) : terminal_(open_console(env)) {
    const std::string path = platform::environment_value(env, "DICEY_CONSOLE");
    if (!path.empty()) socket_ = platform::ConsoleServer::open(path, clock, std::cerr);
    if (terminal_ && socket_) {
      joined_display_ = std::make_unique<platform::JoinedDisplay>(*terminal_, *socket_);
      joined_keyboard_ = std::make_unique<platform::JoinedKeyboard>(*terminal_, *socket_);
      display_ = joined_display_.get();
      keyboard_ = joined_keyboard_.get();
    } else if (terminal_ || socket_) {
      display_ = terminal_ ? static_cast<platform::Display*>(terminal_.get()) : socket_.get();
      keyboard_ = terminal_ ? static_cast<platform::Keyboard*>(terminal_.get()) : socket_.get();
    }
  }

  platform::Display& display() { return *display_; }
  platform::Keyboard& keyboard() { return *keyboard_; }
  // Whether a sysop can see the door and type at it: on its terminal, or by attaching
  // to its console socket. A local caller needs one of them.
  bool exists() const { return terminal_ || socket_; }
  // What --list reports for this node, once the visit knows it.
  void caller_known(const std::string& name, double door_start_time, double door_time_limit) {
    if (socket_) socket_->set_caller(name, door_start_time, door_time_limit);
  }

 private:
  std::unique_ptr<platform::CursesConsole> terminal_;
  std::unique_ptr<platform::ConsoleServer> socket_;
  std::unique_ptr<platform::JoinedDisplay> joined_display_;
  std::unique_ptr<platform::JoinedKeyboard> joined_keyboard_;
  platform::NoDisplay no_display_;
  platform::NoKeyboard no_keyboard_;
  platform::Display* display_ = &no_display_;
  platform::Keyboard* keyboard_ = &no_keyboard_;
};

struct Ending {
  int status = door::exit_failed;
  std::string report;
};

Ending run_door(const std::string& arguments) {
  platform::PosixSignals signals;
  platform::SystemClock clock;
  platform::MixingRandom random;
  const std::vector<std::string> environment = environment_strings();
  platform::PollWaiter waiter(platform::clock_kept_outside_kernel(environment) ? 1.0 : 0.0);
  platform::FileSystem files(".");
  platform::ScreenModel screen;
  SysopConsoles consoles(environment, clock);

  door::Machine machine{
      term::Devices{clock, screen, consoles.display(), consoles.keyboard(), waiter, signals},
      files,
      random,
      [&environment, &signals](const std::string& port, const std::string& speed) {
        // A send held up by a caller who stopped reading still hears the host's signals.
        return platform::open_serial_line(port, speed, environment, {.signals = &signals});
      },
      environment,
      consoles.exists(),
      platform::LockWait{},
      [&consoles](const std::string& name, double door_start_time, double door_time_limit) {
        consoles.caller_known(name, door_start_time, door_time_limit);
      },
      [] {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
      },
  };
  door::Visit visit(machine, arguments);
  visit.run();
  return Ending{visit.exit_status(), visit.sysop_report()};
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before any file or terminal is touched. Only these exact words, alone,
  // are taken: a configuration's name is a DOS name or a path from the root, and any
  // other spelling ("--HELP", "-h /NETWORK") is still read as one.
  if (const std::optional<int> answered = platform::answer_standard_option(argc, argv, "dicey", usage_text))
    return *answered;
  keep_standard_streams_open();
  // A write past the host's file size limit fails and is reported; it never ends the
  // door, not even the last report line on the standard error after the visit.
  std::signal(SIGXFSZ, SIG_IGN);
  Ending ending;
  try {
    ending = run_door(argument_text(argc, argv));
  } catch (const std::exception& e) {
    // The visit driver handles every failure; this only keeps a broken machine from
    // ending the program as a crash.
    ending.report = std::string("The door could not run: ") + e.what() + "\n";
  } catch (...) {
    ending.report = "The door could not run\n";
  }
  // The console has been restored by now, so the report stays where the sysop sees it.
  if (!ending.report.empty()) std::fputs(ending.report.c_str(), stderr);
  return ending.status;
}
