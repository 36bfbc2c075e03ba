// What a file's metadata says about whether its bytes changed. Every write moves the
// change time, which no program can set back; but the kernel stamps it from a clock
// that ticks every few milliseconds, so two writes within one tick may leave one stamp.
// A stamp vouches for the bytes only when its tick was over by the time it was taken:
// any later write then stamps a later time. A network file system stamps with the
// server's clock, so only a file system of this machine vouches.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t change_seconds = 0;
  std::int64_t change_nanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of `fd` as it is now.
FileStamp stamp_of(int fd);

// The stamp of `fd` when it vouches that any later write gives another stamp; nothing
// when it cannot (a write within this tick, a network file system). Taken while no
// writer can write, such as under the file's lock.
std::optional<FileStamp> vouching_stamp(int fd);

}  // namespace platform
