// What the tool says: refusals go to stderr and, as one line each, to the visit log
// DICEY.LOG in the home ("MM-DD-YYYY HH:MM:SS" and the text, CR LF), appended whole
// with one write on an O_APPEND descriptor, so lines of the door's nodes never mix.
#pragma once

#include <ctime>
#include <string>

namespace league {

class LeagueLog {
 public:
  // `home` may be empty when no home could be opened: then only stderr hears.
  explicit LeagueLog(std::string home) : home_(std::move(home)) {}
  void refuse(const std::string& text, std::time_t now);
  int refusals() const { return refusals_; }

 private:
  std::string home_;
  int refusals_ = 0;
};

// The visit log's line for `text` at local time `now`, control codes dropped.
std::string visit_log_line(const std::string& text, std::time_t now);

}  // namespace league
