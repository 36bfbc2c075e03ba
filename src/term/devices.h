// The machine's side that the terminal drives.
#pragma once

#include "platform/files/files.h"
#include "platform/os/clock.h"
#include "platform/os/process_signals.h"
#include "platform/os/waiter.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen_model.h"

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
