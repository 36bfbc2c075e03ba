// The failure trap and the close-down. A failure is reported on both screens (the
// local one alone before the line is open) and ends the visit through the leaving
// sequence, so the wallet is still saved; the close-down logs it in DOORPCH.ERR and
// leaves the line raised for the BBS. After the report every further step of the
// ending is tried once, whatever became of the one before.
#include <utility>

#include "door/visit.h"
#include "platform/text/number_text.h"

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

void Visit::handle_failure(const platform::RuntimeFailure& failure, Place place) {
  door_.failure_engaged = true;
  ended(Ending::failure);
  terminal_.disable_sysop_return();
  switch (failure.code()) {
    case platform::failure_device_io:
      if (failure.comm_retries_exhausted) {
        terminal_.set_output_line("Comm Port I/O Error");
        terminal_.give_up_line();
      }
      break;
    case platform::failure_bad_file_name:
      terminal_.set_output_line("Bad file name specified");
      break;
    case platform::failure_file_not_found:
      terminal_.set_output_line("File not found");
      break;
    case platform::failure_permission:
      terminal_.set_output_line("Permission denied");
      break;
    default:
      break;
  }
  door_.last_failure = FailureRecord{failure.code(), place, failure.what(), terminal_.output_line()};
  attempt(Place::report, [this] {
    terminal_.show_line();
    terminal_.set_output_line(notify_text(door_.program_name));
    terminal_.show_line();
    terminal_.set_output_line(error_text(door_.last_failure));
    terminal_.show_line();
  });
  terminal_.set_output_line("");
}

void Visit::attempt(Place place, const std::function<void()>& step) {
  place_ = place;
  if (!door_.failure_engaged) {
    step();
    return;
  }
  try {
    step();
  } catch (const platform::RuntimeFailure& failure) {
    note_unreported(failure);
  } catch (const std::exception& e) {
    note_unreported(platform::RuntimeFailure(platform::failure_internal, e.what()));
  }
}

void Visit::note_unreported(const platform::RuntimeFailure& failure) {
  FailureRecord later{failure.code(), place_of_failure(), failure.what(), {}};
  // The leaving that the report started meets the reported failure again: it was told.
  const FailureRecord& reported = door_.last_failure;
  if (later.code == reported.code && later.place == reported.place && later.detail == reported.detail) return;
  door_.unreported.push_back(std::move(later));
}

std::string Visit::error_log_line() const {
  auto field = [](int n) { return platform::number_text(n) + " "; };
  return door_.program_name + " ERROR " + field(door_.last_failure.code) + " AT LINE " +
         field(location_of(door_.last_failure.place)) + " ON " +
         platform::date_text(machine_.devices.clock.today()) + " AT " +
         platform::time_text(machine_.devices.clock.seconds_since_midnight());
}

void Visit::close_down() {
  if (door_.last_failure.code != 0) {
    attempt(Place::error_log, [this] { terminal_.files().append_line("DOORPCH.ERR", error_log_line()); });
  }
  write_visit_log();

  // The line object keeps no registers once closed, so the status is read and DTR
  // raised while it is still there; with HUPCL cleared, closing leaves DTR alone.
  const bool register_chosen = door_.modem_control_port != 0;
  int modem_status = 0xFF;
  if (line_) {
    attempt(Place::line_close, [&] {
      if (!register_chosen) return;
      modem_status = line_->modem_status();
      line_->set_modem_control(line_->modem_control() | platform::mcr_dtr);
    });
    attempt(Place::line_close, [this] {
      terminal_.attach_line(nullptr);
      line_->close();
    });
    line_.reset();
  }
  if (!terminal_.local_mode() && register_chosen && modem_status < platform::carrier_threshold) {
    terminal_.show_local_line("");
    terminal_.show_local_line("No Carrier  -  Recycling...");
    terminal_.color_yellow();
  }
  terminal_.present();
}

int Visit::exit_status() const {
  if (door_.last_failure.code != 0 || !door_.unreported.empty()) return exit_failed;
  return door_.port_refused ? exit_port_refused : exit_left;
}

std::string Visit::sysop_report() const {
  std::string report;
  if (door_.last_failure.code != 0) {
    if (!door_.last_failure.first_line.empty()) report += door_.last_failure.first_line + "\n";
    report += notify_text(door_.program_name) + "\n";
    report += reason_line(door_.last_failure);
  }
  for (const FailureRecord& later : door_.unreported) report += "Then, not reported: " + reason_line(later);
  // Started by hand without arguments: the failure above is the design's, and this says
  // how the door is meant to be started.
  if (door_.config_path.empty()) {
    report +=
        "dicey needs its door configuration file: start it through dicey-launch (see dicey-launch --help), "
        "or as: dicey DOOR.CFG [/NETWORK]\n";
  }
  if (door_.port_refused) report += "Invalid Communications port [" + door_.config_port + "] specified\n";
  if (!door_.visit_log_failure.empty()) {
    report +=
        std::string("The visit was not logged in ") + visit_log_file + ": " + door_.visit_log_failure + "\n";
  }
  return report;
}

}  // namespace door
