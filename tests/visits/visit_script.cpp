// One verb a line; the rest of the line is its argument, escaped where it is bytes.
#include "visits/visit_script.h"

#include <sstream>
#include <stdexcept>

#include "platform/screen/keyboard.h"
#include "visits/escaped_bytes.h"

namespace visits {
namespace {

// The two characters between the numbers must be colons. "12:30:05" gives 43200 + 1800 + 5 = 45005
// seconds.
double time_of_day(const std::string& text) {
  int h = 0, m = 0, s = 0;
  char c1 = 0, c2 = 0;
  std::istringstream in(text);
  if (!(in >> h >> c1 >> m >> c2 >> s) || c1 != ':' || c2 != ':') throw std::invalid_argument("not hh:mm:ss");
  return h * 3600.0 + m * 60.0 + s;
}

// "+300s", "+0.5s", "+5m"
double clock_step(const std::string& text) {
  // Three characters are the least that can hold the plus, a digit and the unit.
  if (text.size() < 3 || text.front() != '+') throw std::invalid_argument("a clock step is +Ns or +Nm");
  // Drops the plus in front and the unit behind: "+5m" leaves "5", which becomes 300 seconds.
  const double value = std::stod(text.substr(1, text.size() - 2));
  if (text.back() == 's') return value;
  if (text.back() == 'm') return value * 60;
  throw std::invalid_argument("a clock step ends in s or m");
}

char scan_code(const std::string& key) {
  if (key == "F8") return platform::scan_f8;
  if (key == "F9") return platform::scan_f9;
  if (key == "F10") return platform::scan_f10;
  // The number follows the five characters of "scan " and is decimal, so "scan 68" gives the byte
  // 68.
  if (key.starts_with("scan ")) return static_cast<char>(std::stoi(key.substr(5)));
  throw std::invalid_argument("no sysop key " + key);
}

}  // namespace

VisitScript parse_script(const std::string& text) {
  VisitScript script;
  // Carried from line to line and moved only by "clock", so all steps between two clock lines
  // share one moment.
  double at = 0;
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    // Counted before blank lines and comments are skipped, so the number in an error matches the
    // one an editor shows.
    ++number;
    if (line.empty() || line[0] == '#') continue;
    // Only the first blank splits the line; later ones belong to the argument. Without a blank the
    // whole line is the verb and the argument is empty.
    const std::size_t blank = line.find(' ');
    const std::string verb = line.substr(0, blank);
    const std::string arg = blank == std::string::npos ? "" : line.substr(blank + 1);
    try {
      using Kind = ScriptStep::Kind;
      if (verb == "start") {
        script.start = time_of_day(arg);
      } else if (verb == "command") {
        script.command = arg;
      } else if (verb == "environment") {
        // Environment and dice lines add up, while a repeated start or command replaces the
        // earlier one.
        script.environment.push_back(arg);
      } else if (verb == "watched") {
        script.watched = true;
      } else if (verb == "dice") {
        std::istringstream faces(arg);
        for (int face; faces >> face;) script.dice.push_back(face);
      } else if (verb == "sends-fail") {
        // "sends-fail COUNT after N"
        std::istringstream words(arg);
        std::string after;
        words >> script.failing_sends >> after >> script.sends_before_failing;
        // A missing COUNT makes the reads fail and leaves `after` empty, so it is refused here as
        // well.
        if (after != "after") throw std::invalid_argument("sends-fail COUNT after N");
      } else if (verb == "seated") {
        // "seated PLAYERS.DAT 1"
        std::istringstream words(arg);
        if (!(words >> script.seated_file >> script.seated_record))
          throw std::invalid_argument("seated FILE N");
      } else if (verb == "clock") {
        at += clock_step(arg);
      } else if (verb == "caller") {
        script.steps.push_back({Kind::caller, at, unescape_bytes(arg)});
      } else if (verb == "console") {
        script.steps.push_back({Kind::console, at, unescape_bytes(arg)});
      } else if (verb == "sysop") {
        if (arg == "Esc") {
          // Esc is a plain byte and not a scan code, so it goes in as a console key.
          script.steps.push_back({Kind::console, at, "\x1b"});
        } else {
          script.steps.push_back({Kind::sysop, at, std::string(1, scan_code(arg))});
        }
      } else if (verb == "hangup") {
        script.steps.push_back({Kind::hangup, at, ""});
      } else if (verb == "signal") {
        // Checked here because run_case takes anything other than "HUP" for the terminate signal.
        if (arg != "HUP" && arg != "TERM") throw std::invalid_argument("signal HUP or signal TERM");
        script.steps.push_back({Kind::signal, at, arg});
      } else if (verb == "look") {
        script.steps.push_back({Kind::look, at, ""});
      } else {
        throw std::invalid_argument("unknown verb " + verb);
      }
    } catch (const std::exception& e) {
      // Whatever a verb threw, including std::stoi's out_of_range, leaves as invalid_argument with
      // the line number in front.
      throw std::invalid_argument("script line " + std::to_string(number) + ": " + e.what());
    }
  }
  return script;
}

}  // namespace visits
