// The player file's tool as one call: its command line and the disk it works on in,
// its answers on the standard output and its refusals on the standard error, its exit
// status out.
#pragma once

#include "platform/files/disk.h"

namespace players {

int run_tool(int argc, char** argv, const platform::Disk& disk);

}  // namespace players
