// The command line: the configuration path and the "/NETWORK" option.
#include <gtest/gtest.h>

#include "door/command_line.h"

namespace {

TEST(CommandLine, PathAndNetworkOption) {
  struct Case {
    const char* text;
    const char* path;
    bool network;
  };
  for (const Case& c : {
           Case{"DOOR.CFG /NETWORK", "DOOR.CFG", true},
           Case{"/DOOR.CFG", "DOOR.CFG", false},
           // The leading slash is blanked before the option is looked for.
           Case{"/NETWORK DOOR.CFG", "NETWORK DOOR.CFG", false},
           Case{"DOOR.CFG /network", "DOOR.CFG", true},
           Case{"", "", false},
           Case{"   door.cfg   ", "DOOR.CFG", false},
           Case{"\\DOORS\\DICEY.CFG", "DOORS\\DICEY.CFG", false},
           Case{"MY DOOR.CFG", "MY DOOR.CFG", false},
           Case{"A/NETWORKB", "A        B", true},
       }) {
    const door::CommandLine parsed = door::parse_command_line(c.text);
    EXPECT_EQ(parsed.config_path, c.path) << '"' << c.text << '"';
    EXPECT_EQ(parsed.network_mode, c.network) << '"' << c.text << '"';
  }
}

}  // namespace
