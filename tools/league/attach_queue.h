// Queueing a file for a node in the BinkleyTerm-style outbound: a line in the node's
// normal-flavour flow file, written while we hold the node's busy flag, so a mailer
// in session with the node never reads the flow file half written.
#pragma once

#include <string>

#include "tools/league/bso_path.h"

namespace league {

enum class Queued { queued, busy };

// Adds the line that sends `file` (absolute) and removes it once sent, unless the
// flow file holds it already. `busy` when the node's .bsy flag stands: the mailer or
// another tool has it, and the file waits for the next run. Throws on failure.
Queued queue_file_attach(const BsoPaths& paths, const std::string& file);

}  // namespace league
