// One visit of one caller, from start-up to the close-down: the start-up order, then the
// command loop, and the stage machine that turns every way out (quit, timers, F8, a lost
// carrier, a failure) into the leaving sequence, the failure report or the close-down;
// nothing escapes it. Every step runs through the failure trap, which records its place.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "door/door_files.h"
#include "door/door_settings.h"
#include "door/failure_trap.h"
#include "door/machine.h"
#include "door/session.h"
#include "door/visit_record.h"
#include "history/day_figures.h"
#include "history/sealed_dice.h"
#include "history/visit_history.h"
#include "table/table.h"
#include "term/terminal.h"

namespace door {

// Exit statuses of the door program.
inline constexpr int exit_left = 0;            // a leaving, or a lost carrier
inline constexpr int exit_failed = 1;          // a run-time failure, reported and logged
inline constexpr int exit_port_refused = 2;    // no port a remote caller can be reached on
inline constexpr int exit_not_configured = 2;  // started with no configuration to open

class Visit {
 public:
  Visit(Machine& machine, std::string argument_text);
  // Runs the visit to its end. Never throws.
  void run();
  // The program's exit status for the way the visit ended.
  int exit_status() const;
  // What the sysop should read once the console is gone: the failure report with the
  // system's reason and any later failure, the refused port, how to start the door
  // when it was given no configuration, or a visit log it could not write; empty
  // otherwise.
  std::string sysop_report() const;

  // The table as it stands, for a watcher of the game's rules.
  const table::Table& table() const { return session_.table(); }

 private:
  enum class Stage { play, sysop_return, report, carrier_save, leave, close, end };

  // The start-up order, then the command loop.
  void start_up_and_play();
  // The door configuration, PCBoard's caller record and what follows from them.
  void read_door_files();
  // Port choice, PCBOARD.DAT and the opening of the line.
  void set_up_port();
  // dicey.ini in the home, read once; a bad file ends the visit before the line opens.
  void read_settings();
  // The player's day so far from DICEY.DB, when a daily limit is set; a file that
  // cannot be read leaves the limits off for this visit.
  void read_day(const std::string& player);
  // A caller over a daily limit is told and leaves; else the table learns the day's
  // loss limit.
  void keep_daily_limits();
  // With the history on: the visit's row in DICEY.DB, whose throws the table adds;
  // with the sealed dice on, the dice that throw every hand.
  void start_history(const std::string& player);
  // The visit's end in DICEY.DB, and one line in the visit log if the history failed.
  void finish_history();
  void log_history_failure(const std::string& now, const std::string& what);
  // A lost carrier keeps what the settings say it keeps.
  void save_after_carrier_loss();

  std::string argument_text_;
  Session session_;
  FailureTrap trap_;
  VisitRecord record_;
  std::string config_path_;
  std::optional<DoorConfig> config_;
  DoorSettings settings_;
  std::optional<std::string> refused_port_;
  std::optional<history::DayFigures> day_;
  std::string day_failure_;  // why the day could not be read
  std::unique_ptr<history::VisitHistory> history_;
  std::unique_ptr<history::SealedDice> sealed_dice_;
};

}  // namespace door
