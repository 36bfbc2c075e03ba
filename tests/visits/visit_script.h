// A case's script: what the caller, the sysop and the host do, and when. Lines happen
// at the script's clock, which starts at the visit's start and moves only by "clock";
// keys given at one moment are there together, as typed ahead. See README.md here.
#pragma once

#include <string>
#include <vector>

namespace visits {

struct ScriptStep {
  enum class Kind {
    caller,   // bytes on the caller's line
    console,  // plain keys at the sysop's console: a local caller's, or the sysop's in a chat
    sysop,    // an extended console key: the scan code in `bytes`
    hangup,   // the caller's carrier drops
    signal,   // the host's signal: "HUP" or "TERM" in `bytes`
    look,     // the sysop looks at the local screen; the case keeps what it shows
  };
  Kind kind;
  double at;  // seconds after the visit starts
  std::string bytes;
};

struct VisitScript {
  double start = 12 * 3600.0;  // the clock's time of day when the door starts
  std::string command = "DOOR.CFG";
  std::vector<std::string> environment;
  bool watched = false;   // the sysop's screen is looked at, so its clock is kept drawn
  std::vector<int> dice;  // faces, in the order the table throws them
  // A visit on another node sits at this record (from 1) of this player file throughout.
  std::string seated_file;
  int seated_record = 0;
  int failing_sends = 0;  // sends to the caller that fail, once `sends_before_failing` went
  int sends_before_failing = 0;
  std::vector<ScriptStep> steps;
};

// Throws std::invalid_argument naming the line that cannot be read.
VisitScript parse_script(const std::string& text);

}  // namespace visits
