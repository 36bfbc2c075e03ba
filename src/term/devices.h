// The machine's side that the terminal drives.
#pragma once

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
  platform::ProcessSignals& signals;
};

}  // namespace term
