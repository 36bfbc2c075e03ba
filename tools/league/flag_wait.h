// Waiting for a mailer to let go of a node's busy flag: its session with the node
// takes seconds, so a run that finds the flag waits for it to go rather than leave
// its file for the next day's run. The wait blocks in one poll() on an inotify watch
// of the flag's folder, woken when a name there goes.
#pragma once

#include <chrono>
#include <string>

namespace league {

// True once nothing stands at `path`, false when something still does after `limit`
// (or the folder cannot be watched and it stands now).
bool wait_until_gone(const std::string& path, std::chrono::milliseconds limit);

}  // namespace league
