// The one exception type for a run-time failure of the door: a failure code in the
// classic BASIC numbering and the place in the source that raised it. Only the
// failure trap catches it (the serial-line retry aside).
#pragma once

#include <source_location>
#include <stdexcept>
#include <string>

namespace platform {

// Failure codes the door tells apart, and the run-time codes used beside them.
inline constexpr int failure_internal = 51;  // a fault of the door itself
inline constexpr int failure_file_not_found = 53;
inline constexpr int failure_device_io = 57;  // the serial line failed
inline constexpr int failure_disk_full = 61;
inline constexpr int failure_past_end = 62;  // input past end of file
inline constexpr int failure_bad_file_name = 64;
inline constexpr int failure_permission = 70;  // permission denied, or a lock not granted
inline constexpr int failure_device_unavailable = 68;
inline constexpr int failure_path_not_found = 76;
inline constexpr int failure_general_io = 75;  // path/file access error: any other errno
inline constexpr int failure_layout = 255;     // PCBOARD.DAT is out of sync

class RuntimeFailure : public std::runtime_error {
 public:
  RuntimeFailure(int code, const std::string& detail,
                 std::source_location where = std::source_location::current())
      : std::runtime_error(detail), code_(code), where_(where) {}

  int code() const { return code_; }
  // The source place that raised it, for a developer; the report and the log name the
  // step of the visit instead.
  const std::source_location& where() const { return where_; }

  // Set by the serial-line retry once its retries are used up.
  bool comm_retries_exhausted = false;

 private:
  int code_;
  std::source_location where_;
};

// Maps an errno value onto the failure codes above.
int failure_code_for_errno(int err);

// Throws the failure for errno `err`, naming what failed.
[[noreturn]] void throw_errno(int err, const std::string& what,
                              std::source_location where = std::source_location::current());

}  // namespace platform
