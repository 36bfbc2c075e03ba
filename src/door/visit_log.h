// The visit log DICEY.LOG: one line per visit, in fixed columns a sysop can read and a
// script can cut apart, written whole with one append like DOORPCH.ERR. The line is
// made here from what the visit gathered; nothing here touches a file or a clock.
#pragma once

#include <optional>
#include <string>

namespace door {

inline constexpr const char* visit_log_file = "DICEY.LOG";

// How a visit ended, as the log names it.
enum class Ending {
  quit,          // the caller's "q"
  out_of_cash,   // the wallet could not cover the smallest stake
  sysop_return,  // the sysop's F8
  time,          // the caller's time ran out
  inactivity,    // nobody typed for too long
  carrier,       // the caller's line was lost
  signal,        // the host asked the door to end
  invalid_port,  // no port to reach a remote caller on
  at_table,      // the player was at the table on another node
  name_taken,    // the caller's name is the record of another user the host knows
  daily_limit,   // the player was over, or reached, a daily limit of the house
  failure,       // a reported run-time failure
};

struct VisitSummary {
  std::string node;    // the node's folder, "-" when the door runs in the home itself
  std::string caller;  // empty until the caller record was read
  int minutes = 0;     // whole minutes in the door
  std::optional<float> wallet_at_start;
  // What the player file keeps afterwards: nothing new after a lost carrier or a save
  // that failed, so then the wallet at the start.
  std::optional<float> wallet_at_end;
  Ending ending = Ending::quit;
  int failure_code = 0;  // with Ending::failure
};

// "quit", "out of cash", "F8", "time", "inactivity", "carrier", "signal",
// "invalid port", "at the table", "name taken", "daily limit" or "failure N".
std::string ending_text(Ending ending, int failure_code);

// The node as the log shows it: the name of the folder that holds the door
// configuration (the launcher's "nodeN"), or "-".
std::string node_of(const std::string& config_path);

// date time (19) node (8) caller (42) minutes (5) start (13) end (13) ending, each
// column after the first led by one blank; a wallet not known is "-".
std::string visit_log_line(const VisitSummary& visit, const std::string& date_text,
                           const std::string& time_text);

}  // namespace door
