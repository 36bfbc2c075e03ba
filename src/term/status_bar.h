// The sysop's status bar on local rows 24 and 25, black on bright white, which the
// game's output (scrolling in rows 1 to 23) never touches. It only draws on the
// screen model; whether the local screen is shown at all is the terminal's to say.
#pragma once

#include <string>

#include "platform/screen/screen_model.h"

namespace term {

class StatusBar {
 public:
  // What row 24 shows, given by the door host as it learns it.
  void set_caller(std::string first_name, std::string last_name);
  void set_speed_text(std::string speed_text) { speed_text_ = std::move(speed_text); }
  void set_start_time_text(std::string start_time_text) { start_time_text_ = std::move(start_time_text); }
  void set_program(std::string name, std::string version);
  void set_network_mode(bool network_mode) { network_mode_ = network_mode; }

  // Draws both rows with the clock at `clock_text` ("hh:mm:ss"); leaves the scroll
  // region at rows 1 to 23 and the cursor at row 1, column 1.
  void draw(platform::ScreenModel& screen, const std::string& clock_text) const;
  // Redraws the clock when the minute of `clock_text` differs from the one shown;
  // true when it did, which disturbs the local colour.
  bool update_clock(platform::ScreenModel& screen, const std::string& clock_text);
  // The time at which the clock was last redrawn.
  void set_shown_time(std::string shown_time) { shown_time_ = std::move(shown_time); }

 private:
  std::string caller_first_name_;
  std::string caller_last_name_;
  std::string speed_text_;
  std::string start_time_text_;
  std::string program_name_;
  std::string program_version_;
  bool network_mode_ = false;
  std::string shown_time_;
};

}  // namespace term
