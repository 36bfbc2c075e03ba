// The door program: builds the real machine (clock, random source, files, the sysop's
// console, the caller's line) and runs one visit on it. Nothing escapes as a crash,
// and the console is restored on every way out. A failure is told once more on the
// standard error after the console is gone, and the exit status says how it ended.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "door/visit.h"
#include "platform/clock.h"
#include "platform/curses_console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/posix_signals.h"
#include "platform/random_source.h"
#include "platform/screen_model.h"
#include "platform/serial_line_factory.h"
#include "platform/waiter.h"

extern char** environ;

namespace {

std::vector<std::string> environment_strings() {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) env.emplace_back(*e);
  return env;
}

std::string argument_text(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

// The sysop's console, or none where the door has no terminal (a host that gives it
// none, output into a pipe or a file, a caller on the standard streams, an unknown
// TERM). This is the one place that decides: a remote caller's visit then keeps the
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

struct Ending {
  int status = door::exit_failed;
  std::string report;
};

Ending run_door(const std::string& arguments) {
  platform::PosixSignals signals;
  platform::SystemClock clock;
  platform::MixingRandom random;
  platform::PollWaiter waiter;
  platform::FileSystem files(".");
  platform::ScreenModel screen;
  platform::NoDisplay no_display;
  platform::NoKeyboard no_keyboard;
  const std::vector<std::string> environment = environment_strings();
  std::unique_ptr<platform::CursesConsole> console = open_console(environment);
  platform::Display& display = console ? static_cast<platform::Display&>(*console) : no_display;
  platform::Keyboard& keyboard = console ? static_cast<platform::Keyboard&>(*console) : no_keyboard;

  door::Machine machine{
      term::Devices{clock, screen, display, keyboard, waiter, files, signals},
      random,
      [&environment, &signals](const std::string& port, const std::string& speed) {
        // A send held up by a caller who stopped reading still hears the host's signals.
        return platform::open_serial_line(port, speed, environment, {.signals = &signals});
      },
      environment,
      console != nullptr,
  };
  door::Visit visit(machine, arguments);
  visit.run();
  return Ending{visit.exit_status(), visit.sysop_report()};
}

}  // namespace

int main(int argc, char** argv) {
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
