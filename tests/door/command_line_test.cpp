// The command line: the configuration path and the "/NETWORK" option, and a full path
// from the root that names an existing file.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "door/command_line.h"
#include "support/temp_dir.h"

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

TEST(CommandLine, AFullPathToAnExistingFileIsUsedAsWritten) {
  const std::set<std::string> files{"/srv/bbs/dicey/node1/DOOR.CFG", "/srv/network/door.cfg",
                                    "/srv/My Doors/Dicey.cfg"};
  const door::FileExists exists = [&](const std::string& path) { return files.count(path) > 0; };
  struct Case {
    const char* text;
    const char* path;
    bool network;
  };
  for (const Case& c : {
           Case{"/srv/bbs/dicey/node1/DOOR.CFG /NETWORK", "/srv/bbs/dicey/node1/DOOR.CFG", true},
           Case{"  /srv/network/door.cfg", "/srv/network/door.cfg", false},
           // A folder named network is part of the path, not the option.
           Case{"/srv/network/door.cfg /network", "/srv/network/door.cfg", true},
           Case{"/srv/My Doors/Dicey.cfg", "/srv/My Doors/Dicey.cfg", false},
           // No such file from the root: the slash is blanked as ever.
           Case{"/DOOR.CFG", "DOOR.CFG", false},
           Case{"/srv/bbs/other.cfg /NETWORK", "SRV/BBS/OTHER.CFG", true},
           Case{"/NETWORK DOOR.CFG", "NETWORK DOOR.CFG", false},
           Case{"DOOR.CFG /NETWORK", "DOOR.CFG", true},
       }) {
    const door::CommandLine parsed = door::parse_command_line(c.text, exists);
    EXPECT_EQ(parsed.config_path, c.path) << '"' << c.text << '"';
    EXPECT_EQ(parsed.network_mode, c.network) << '"' << c.text << '"';
  }
}

TEST(CommandLine, TheRealFileSystemTellsAFileFromAFolder) {
  fakes::TempDir dir;
  dir.write("Door.Cfg", "NONE\r\n");
  std::filesystem::create_directory(dir.file("FOLDER"));
  EXPECT_EQ(
      door::parse_command_line(dir.file("Door.Cfg") + " /NETWORK", door::names_existing_file).config_path,
      dir.file("Door.Cfg"));
  EXPECT_NE(door::parse_command_line(dir.file("FOLDER"), door::names_existing_file).config_path,
            dir.file("FOLDER"));
  EXPECT_NE(door::parse_command_line(dir.file("none.cfg"), door::names_existing_file).config_path,
            dir.file("none.cfg"));
}

}  // namespace
