// The door's start-up on the fakes with any DOOR.CFG, PCBOARD.DAT and PCBOARD.SYS (of
// any length): no crash, no hang, the visit ends, and the error log gains at most one
// line. Names in the configuration stay in the scratch folder (no directory part).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "door/door_rig.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string config = in.ConsumeRandomLengthString(512);
  const std::string dat = in.ConsumeRandomLengthString(4096);
  const std::string sys = in.ConsumeRemainingBytesAsString();
  if (config.find_first_of("/\\") != std::string::npos) return -1;
  std::string lower = config;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });

  fakes::DoorRig rig;
  rig.io.dir.write("door.cfg", config);
  rig.io.dir.write("PCBOARD.DAT", dat);
  rig.io.dir.write("PCBOARD.SYS", sys);
  // A caller who leaves as soon as the table asks, whichever side the door reads.
  rig.io.line.type("\r\r\rq\r");
  rig.io.keyboard.type("\r\r\rq\r");
  rig.run();

  // A configuration that names the log as one of its files writes other things into it.
  if (lower.find("doorpch") != std::string::npos || !rig.io.dir.exists("DOORPCH.ERR")) return 0;
  const std::string log = rig.io.dir.read("DOORPCH.ERR");
  std::size_t lines = 0;
  for (std::size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2)) ++lines;
  fuzz::check(lines <= 1, "a visit leaves at most one line in the error log");
  fuzz::check(log.size() >= 2 && log.compare(log.size() - 2, 2, "\r\n") == 0, "the log line is whole");
  return 0;
}
