// A player's seat at the table: while a visit plays, its node holds the mark of the
// player's record in the player file, one byte far above the records. The kernel drops
// the mark when the door ends however it ends (a kill, a crash), so it never outlasts
// the visit, and the file's bytes stay as they are. A mark is taken and tested only
// under the file's lock, so it cannot change between a test and what follows it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/files/file_lock.h"
#include "platform/files/record_file.h"

namespace accounts {

// The seat at record `record_no` (counted from 1) for this open of `file`, or nothing
// when a visit through another open already sits there.
std::optional<platform::FileLock> take_seat(const platform::RecordFile& file, std::uint64_t record_no);

// Whether a visit through another open of `file` sits at record `record_no`.
bool seat_taken(const platform::RecordFile& file, std::uint64_t record_no);

}  // namespace accounts
