// What the door host learns of the caller from the BBS's caller record, handed to the
// terminal in one piece before anything is shown with it: the names on the sysop's bar,
// whether the caller's terminal takes ANSI colour, whether the local screen shows the
// output at first, the caller's time in the door and the caller's screen.
#pragma once

#include <optional>
#include <string>

#include "platform/line/screen_size.h"

namespace term {

struct CallerSetup {
  std::string first_name;
  std::string last_name;
  bool ansi = false;
  bool display_on = true;  // the sysop's F9 changes it from here on
  double door_time_limit = 0;
  // The caller's screen as the host gave it; without it the line's own report counts.
  std::optional<platform::ScreenSize> screen;
};

}  // namespace term
