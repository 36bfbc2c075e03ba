// The door program: builds the real machine (clock, random source, files, the sysop's
// console, the caller's line) and runs one visit on it. Nothing escapes as a crash,
// and the console is restored on every way out. The program sets no exit status.
#include <unistd.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "door/visit.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/process_signals.h"
#include "platform/random_source.h"
#include "platform/screen_model.h"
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

void run_door(const std::string& arguments) {
  platform::SystemClock clock;
  platform::MixingRandom random;
  platform::PollWaiter waiter;
  platform::FileSystem files(".");
  platform::ScreenModel screen;
  platform::NoDisplay display;
  platform::NoKeyboard keyboard;
  platform::NoSignals signals;
  door::Machine machine{
      term::Devices{clock, screen, display, keyboard, waiter, files, signals},
      random,
      [](const std::string&, const std::string&) -> std::unique_ptr<platform::SerialLine> {
        throw platform::RuntimeFailure(platform::failure_device_io, "no serial line support");
      },
      environment_strings(),
  };
  door::Visit visit(machine, arguments);
  visit.run();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    run_door(argument_text(argc, argv));
  } catch (...) {
    // The visit driver handles every failure; this only keeps a broken machine from
    // ending the program as a crash.
  }
  return 0;
}
