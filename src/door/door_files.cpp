// Reading the door configuration, PCBoard's caller record and PCBOARD.DAT at start-up,
// in the order and the amounts the door has always read them.
#include "door/door_files.h"

#include "door/command_line.h"
#include "door/set_up_rules.h"

namespace door {

DoorConfig::DoorConfig(const platform::FileSystem& files, const std::string& path)
    : reader_(files.open_text(path)) {
  const std::string item1 = reader_.read_item();
  const std::string item2 = reader_.read_item();
  reader_.read_item();  // not used
  // PCBOARD.DAT sits beside PCBOARD.SYS; the name is formed before the blanks go.
  dat_path_ = dat_path_of(item2);
  sys_path_ = trim_trailing_blanks(item2);
  port_ = trim_trailing_blanks(item1);
}

SysRecord read_caller_record(const platform::FileSystem& files, const std::string& sys_path) {
  return SysRecord(files.read_prefix(sys_path, sys_record_length));
}

PcboardDat read_pcboard_dat(const platform::FileSystem& files, const std::string& dat_path) {
  platform::TextReader dat(files.open_text(dat_path));
  dat.read_item();
  for (int i = 0; i < dat_lines_before_layout; ++i) dat.read_line();
  PcboardDat result;
  result.layout = dat.read_line();
  if (dat_in_sync(result.layout)) result.dte_speed = dat.read_line();
  return result;
}

}  // namespace door
