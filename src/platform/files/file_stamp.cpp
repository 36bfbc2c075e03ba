// The stamp vouches when the coarse clock, which the kernel stamps writes from, has
// moved past the change time: a write after this moment is stamped at least as late
// as now. Kernels that stamp finer than the tick once a stamp was looked at only make
// the stamps more distinct.
#include "platform/files/file_stamp.h"

#include <sys/stat.h>
#include <time.h>

#include "platform/os/failure.h"

#if defined(__linux__)
#include <sys/vfs.h>
#endif

namespace platform {
namespace {

// File systems whose change times come from this machine's clock.
bool stamped_here(int fd) {
#if defined(__linux__)
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53UL:      // ext2, ext3, ext4
    case 0x58465342UL:  // xfs
    case 0x9123683EUL:  // btrfs
    case 0x01021994UL:  // tmpfs
    case 0xF2F52010UL:  // f2fs
    case 0x794C7630UL:  // overlayfs, over one of these
      return true;
    default:
      return false;
  }
#else
  (void)fd;
  return false;
#endif
}

}  // namespace

FileStamp stamp_of(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw_errno(errno, "stat");
  return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                   static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_ctim.tv_sec),
                   static_cast<std::int64_t>(st.st_ctim.tv_nsec)};
}

std::optional<FileStamp> vouching_stamp(int fd) {
#if defined(__linux__)
  if (!stamped_here(fd)) return std::nullopt;
  const FileStamp stamp = stamp_of(fd);
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) return std::nullopt;
  const bool tick_over = now.tv_sec > stamp.change_seconds ||
                         (now.tv_sec == stamp.change_seconds && now.tv_nsec > stamp.change_nanoseconds);
  if (!tick_over) return std::nullopt;
  return stamp;
#else
  (void)fd;
  return std::nullopt;
#endif
}

}  // namespace platform
