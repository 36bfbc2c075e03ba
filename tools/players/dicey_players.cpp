// dicey-players on the machine's own disk.
#include <csignal>

#include "platform/files/disk.h"
#include "tools/players/players_tool.h"

int main(int argc, char** argv) {
  // A full disk, or a file size limit, is a write that fails, not the end of the tool.
  std::signal(SIGXFSZ, SIG_IGN);
  return players::run_tool(argc, argv, platform::real_disk());
}
