// The machine's side that the terminal drives.
#pragma once

#include "platform/console/keyboard.h"
#include "platform/console/screen_model.h"
#include "platform/files/files.h"
#include "platform/os/clock.h"
#include "platform/os/process_signals.h"
#include "platform/os/waiter.h"

namespace term {

struct Devices {
  platform::Clock& clock;
  platform::ScreenModel& screen;
  platform::Display& display;
  platform::Keyboard& keyboard;
  platform::Waiter& waiter;
  const platform::FileSystem& files;
  platform::ProcessSignals& signals;
};

}  // namespace term
