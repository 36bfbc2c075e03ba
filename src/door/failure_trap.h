// The failure trap: every step of a visit runs through it, so it knows the place a
// failure happened in; it reports the first failure on both screens (the local one
// alone before the line is open), and once it has, a failure of a later step is noted
// and the ending goes on with the next step.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "door/failure_places.h"
#include "door/session.h"
#include "platform/os/failure.h"

namespace door {

struct FailureRecord {
  int code = 0;
  Place place = Place::start_up;
  std::string detail;      // the file and the system's reason
  std::string first_line;  // the report's first line as shown
};

class FailureTrap {
 public:
  // The terminal tells which of the table's screens was on show.
  explicit FailureTrap(const term::Terminal& terminal) : terminal_(terminal) {}

  // Runs `body` as the step at `place`. Once a failure has been reported, a failure of
  // the step is noted instead of thrown.
  void step(Place place, const std::function<void()>& body);
  // The place a failure caught now happened in.
  Place place_of_failure() const;

  // The report of `failure` at `place` on the session's screens.
  void report(Session& session, const platform::RuntimeFailure& failure, Place place);
  // Whether a report has begun: a later failure is then only noted.
  bool engaged() const { return engaged_; }
  void note_unreported(const platform::RuntimeFailure& failure);

  // The reported failure's code, 0 when none.
  int code() const { return last_failure_.code; }
  // Whether any failure met the visit, reported or not.
  bool failed() const { return last_failure_.code != 0 || !unreported_.empty(); }
  // The failure's line of DOORPCH.ERR, dated `date_text` at `time_text`.
  std::string error_log_line(const std::string& program_name, const std::string& date_text,
                             const std::string& time_text) const;
  // The report again with the system's reason, and every failure that followed it.
  std::string sysop_report(const std::string& program_name) const;

 private:
  const term::Terminal& terminal_;
  Place place_ = Place::start_up;
  FailureRecord last_failure_;
  bool engaged_ = false;
  // Failures after the report, not reported again; the leaving went on past them.
  std::vector<FailureRecord> unreported_;
};

}  // namespace door
