// The door's files read into values: the door configuration's items, PCBoard's caller
// record and PCBOARD.DAT's two lines. Reading shows nothing; a file that cannot be
// read throws the platform's RuntimeFailure.
#pragma once

#include <string>

#include "bbs/pcboard_sys.h"
#include "platform/files/files.h"

namespace door {

// The configuration's first three items, the file left open after them for the fourth.
class DoorConfig {
 public:
  DoorConfig(const platform::FileSystem& files, const std::string& path);

  // Item 1 without trailing blanks.
  const std::string& port() const { return port_; }
  // Item 2 without trailing blanks, and PCBOARD.DAT's path formed from it as read.
  const std::string& sys_path() const { return sys_path_; }
  const std::string& dat_path() const { return dat_path_; }
  // The rest of the line after item 3: the player account file's path.
  std::string read_account_path() { return reader_.read_line(); }

 private:
  platform::TextReader reader_;
  std::string port_;
  std::string sys_path_;
  std::string dat_path_;
};

// Record 1 of PCBOARD.SYS.
SysRecord read_caller_record(const platform::FileSystem& files, const std::string& sys_path);

struct PcboardDat {
  std::string layout;     // the line the layout check reads
  std::string dte_speed;  // the next line, read only when the layout is in sync
};
PcboardDat read_pcboard_dat(const platform::FileSystem& files, const std::string& dat_path);

}  // namespace door
