// What the visit log tells of a visit, gathered as it goes: where and when it started,
// who called, the wallet loaded and the one saved, and the first way out. The visit
// log's line is appended whole at the close-down; a log that cannot be written is kept
// for the sysop's report and never fails the visit.
#pragma once

#include <optional>
#include <string>

#include "door/visit_log.h"
#include "platform/files/files.h"
#include "platform/os/clock.h"
#include "platform/os/process_signals.h"
#include "term/terminal.h"

namespace door {

class VisitRecord {
 public:
  void started(double now) { started_at_ = now; }
  void configuration_named(const std::string& config_path) { node_ = node_of(config_path); }
  void caller_known(const std::string& first_name, const std::string& last_name);
  void wallet_loaded(float wallet) { wallet_at_start_ = wallet_kept_ = wallet; }
  // What the save wrote, which holds any change made to the record meanwhile.
  void wallet_saved(float wallet) { wallet_kept_ = wallet; }
  // The first way out decides the ending; a reported failure outranks it.
  void ended(Ending ending);

  const std::string& node() const { return node_; }
  std::optional<float> wallet_kept() const { return wallet_kept_; }
  Ending ending() const { return ending_.value_or(Ending::quit); }

  // Appends the visit's line to the visit log under `files`, at the clock's moment.
  void write(const platform::FileSystem& files, platform::Clock& clock, int failure_code);
  // Why the visit log could not be written; empty when it was.
  const std::string& write_failure() const { return write_failure_; }

 private:
  double started_at_ = 0;
  std::string node_ = "-";
  std::string caller_;
  std::optional<float> wallet_at_start_;
  std::optional<float> wallet_kept_;
  std::optional<Ending> ending_;
  std::string write_failure_;
};

// Which of the terminal's timers or the host's signals made the visit leave.
Ending terminal_ending(term::Terminal& terminal, platform::ProcessSignals& signals);

}  // namespace door
