// Queueing a file for a node in the BinkleyTerm-style outbound: a line in the node's
// normal-flavour flow file, written while we hold the node's busy flag, so a mailer
// in session with the node never reads the flow file half written.
#pragma once

#include <functional>
#include <string>

#include "platform/files/disk.h"
#include "tools/league/bso_path.h"

namespace league {

enum class Queued { queued, busy };

// Under the node's busy flag, has `place` put the copy to send as `file` (absolute)
// and adds the line that sends it and removes it once sent, unless the flow file holds
// it already. `busy` when the flag stands: the mailer may be sending the last copy
// right now, so nothing is touched and the file waits for the next run; but a flag
// that a run of this tool made and that run is gone (killed) is cleared. The flow file
// gets the whole line or none of it, appended on `disk`. Throws on failure.
Queued queue_file_attach(const platform::Disk& disk, const BsoPaths& paths, const std::string& file,
                         const std::function<void(const std::string& file)>& place);

}  // namespace league
