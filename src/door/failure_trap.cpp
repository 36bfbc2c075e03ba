// The failure report: the first line by the failure's kind, the sysop's notice and the
// code with its place; after it, every further step of the ending is tried once,
// whatever became of the one before.
#include "door/failure_trap.h"

#include <exception>
#include <utility>

#include "platform/text/number_text.h"
#include "table/table.h"

namespace door {
namespace {

std::string error_text(const FailureRecord& failure) {
  return "Error " + platform::number_text(failure.code) + " in line " +
         platform::number_text(location_of(failure.place));
}

std::string notify_text(const std::string& program_name) {
  return "Please notify SYSOP: Pgm failure in " + program_name;
}

// The line of the sysop's report that names the failure, its place and its reason.
std::string reason_line(const FailureRecord& failure) {
  return error_text(failure) + " (" + name_of(failure.place) + "): " + failure.detail + "\n";
}

}  // namespace

void FailureTrap::step(Place place, const std::function<void()>& body) {
  place_ = place;
  if (!engaged_) {
    body();
    return;
  }
  try {
    body();
  } catch (const platform::RuntimeFailure& failure) {
    note_unreported(failure);
  } catch (const std::exception& e) {
    note_unreported(platform::RuntimeFailure(platform::failure_internal, e.what()));
  }
}

Place FailureTrap::place_of_failure() const {
  // The table shows its two screens through the terminal; the name tells them apart.
  if (place_ == Place::play && terminal_.file_on_show() == table::help_file) return Place::help_screen;
  if (place_ == Place::play && terminal_.file_on_show() == table::information_file)
    return Place::information_screen;
  return place_;
}

void FailureTrap::report(Session& session, const platform::RuntimeFailure& failure, Place place) {
  engaged_ = true;
  term::Terminal& terminal = session.terminal();
  terminal.disable_sysop_return();
  switch (failure.code()) {
    case platform::failure_device_io:
      if (failure.comm_retries_exhausted) {
        terminal.set_output_line("Comm Port I/O Error");
        terminal.give_up_line();
      }
      break;
    case platform::failure_bad_file_name:
      terminal.set_output_line("Bad file name specified");
      break;
    case platform::failure_file_not_found:
      terminal.set_output_line("File not found");
      break;
    case platform::failure_permission:
      terminal.set_output_line("Permission denied");
      break;
    default:
      break;
  }
  last_failure_ = FailureRecord{failure.code(), place, failure.what(), terminal.output_line()};
  step(Place::report, [&] {
    terminal.show_line();
    terminal.set_output_line(notify_text(session.program_name()));
    terminal.show_line();
    terminal.set_output_line(error_text(last_failure_));
    terminal.show_line();
  });
  terminal.set_output_line("");
}

void FailureTrap::note_unreported(const platform::RuntimeFailure& failure) {
  FailureRecord later{failure.code(), place_of_failure(), failure.what(), {}};
  // The leaving that the report started meets the reported failure again: it was told.
  const FailureRecord& reported = last_failure_;
  if (later.code == reported.code && later.place == reported.place && later.detail == reported.detail) return;
  unreported_.push_back(std::move(later));
}

std::string FailureTrap::error_log_line(const std::string& program_name, const std::string& date_text,
                                        const std::string& time_text) const {
  auto field = [](int n) { return platform::number_text(n) + " "; };
  return program_name + " ERROR " + field(last_failure_.code) + " AT LINE " +
         field(location_of(last_failure_.place)) + " ON " + date_text + " AT " + time_text;
}

std::string FailureTrap::sysop_report(const std::string& program_name) const {
  std::string report;
  if (last_failure_.code != 0) {
    if (!last_failure_.first_line.empty()) report += last_failure_.first_line + "\n";
    report += notify_text(program_name) + "\n";
    report += reason_line(last_failure_);
  }
  for (const FailureRecord& later : unreported_) report += "Then, not reported: " + reason_line(later);
  return report;
}

}  // namespace door
