/*
 * Gives each record one mark byte, which taking a seat and testing it share.
 */
#include "accounts/seat.h"

namespace accounts {
namespace {

std::uint64_t seat_offset(std::uint64_t record_no) {
  // Record 1 gets marks_offset itself; a record_no of 0 would land one byte below it.
  return platform::marks_offset + (record_no - 1);
}

}  // namespace

std::optional<platform::FileLock> take_seat(const platform::RecordFile& file, std::uint64_t record_no) {
  return file.try_mark(seat_offset(record_no));
}

bool seat_taken(const platform::RecordFile& file, std::uint64_t record_no) {
  return file.mark_held_elsewhere(seat_offset(record_no));
}

}  // namespace accounts
