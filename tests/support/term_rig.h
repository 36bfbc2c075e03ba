// A Terminal on fakes, with a scratch directory for its files. Local caller by default;
// make_remote() puts the caller on the scripted line.
#pragma once

#include <memory>
#include <string>

#include "platform/files/files.h"
#include "platform/screen/screen_model.h"
#include "support/fake_disk.h"
#include "support/fakes.h"
#include "support/temp_dir.h"
#include "term/terminal.h"

namespace fakes {

struct TermRig {
  TempDir dir;
  TestClock clock;
  platform::ScreenModel screen;
  FakeDisplay display;
  ScriptedKeyboard keyboard{clock};
  ScriptedLine line{clock};
  FakeWaiter waiter{clock};
  // The machine's disk under the scratch directory, with any faults a test sets.
  FaultyDisk disk;
  platform::FileSystem files{disk, dir.path()};
  FakeSignals signals;
  term::Terminal term{term::Devices{clock, screen, display, keyboard, waiter, signals}, files};
  // The caller's set-up as the rig last handed it over.
  term::CallerSetup caller;

  TermRig() {
    waiter.watch(&keyboard);
    waiter.watch(&line);
    term.set_door_start(clock.seconds_since_midnight());
    caller.door_time_limit = 3600;
    term.set_up_caller(caller);
    // As after start-up, whose first clear_screen has drawn the clock.
    term.set_shown_time(platform::time_text(clock.seconds_since_midnight()));
  }

  // The caller on the line, with or without ANSI colour.
  void make_remote(bool ansi = true) {
    term.set_local_mode(false);
    caller.ansi = ansi;
    set_up_caller();
    term.attach_line(&line);
  }
  // Hands `caller` over again, with the display and the time limit as they stand.
  void set_up_caller() {
    caller.display_on = term.display_on();
    caller.door_time_limit = term.timers().door_time_limit();
    term.set_up_caller(caller);
  }
  // What the caller received since the last call.
  std::string take_sent() {
    std::string s = line.sent;
    line.sent.clear();
    line.writes.clear();
    return s;
  }
  // The text of local screen rows from..to, trailing blanks cut, one per line.
  std::string screen_text(int from = 1, int to = 23) const;
};

}  // namespace fakes
