// The machine's side that the terminal drives.
#pragma once

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/process_signals.h"
#include "platform/screen_model.h"
#include "platform/waiter.h"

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
