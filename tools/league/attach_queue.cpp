// Writing the flow file under the node's busy flag.
#include "tools/league/attach_queue.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "platform/os/unique_fd.h"
#include "tools/league/league_io.h"

namespace league {
namespace {

// Removes the busy flag we made, whatever happens while it stands.
class BusyFlag {
 public:
  explicit BusyFlag(std::string path) : path_(std::move(path)) {}
  ~BusyFlag() { ::unlink(path_.c_str()); }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;

 private:
  std::string path_;
};

[[noreturn]] void fail(const std::string& what, const std::string& path) {
  // errno is read here, so this must be called straight after the call that failed, with nothing
  // between that could change it.
  throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// What our flag holds: a mark, the pid and the boot, so that a later run can tell a flag
// that a killed run of ours left from the mailer's, which is never ours to remove.
constexpr std::string_view flag_mark = "dicey-league ";

std::string boot_id() {
  std::string id;
  if (!read_small_file("/proc/sys/kernel/random/boot_id", 64, id)) return "-";
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id.empty() ? "-" : id;
}

// Makes the flag whole at once: written under a name of its own, then linked under the
// flag's, so no kill leaves an empty flag that no one could tell as ours. False when
// one stands.
bool make_flag(const std::string& bsy, const std::string& text) {
  remove_stale_temps(bsy);
  const std::string temp = temp_name(bsy);
  ::unlink(temp.c_str());
  {
    platform::UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd) fail("cannot make the busy flag", temp);
    const ssize_t n = ::write(fd.get(), text.data(), text.size());
    if (n != static_cast<ssize_t>(text.size())) {
      const int err = n < 0 ? errno : ENOSPC;
      ::unlink(temp.c_str());
      errno = err;
      fail("cannot write", temp);
    }
  }
  const int linked = ::link(temp.c_str(), bsy.c_str());
  const int err = errno;
  ::unlink(temp.c_str());
  if (linked == 0) return true;
  if (err == EEXIST) return false;
  if (err != EPERM && err != ENOTSUP && err != EMLINK) {
    errno = err;
    fail("cannot make the busy flag", bsy);
  }
  // A file system without links: the flag made in place, its mark written after.
  platform::UniqueFd fd(::open(bsy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd) {
    if (errno == EEXIST) return false;
    fail("cannot make the busy flag", bsy);
  }
  if (::write(fd.get(), text.data(), text.size()) < 0) fail("cannot write", bsy);
  return true;
}

// Removes the flag at `bsy` when a run of ours made it and that run is gone: its pid is
// no process, or it was made before this boot. The file removed is the one read.
bool cleared_if_stale(const std::string& bsy, const std::string& boot) {
  const platform::UniqueFd fd(::open(bsy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat read_one {};
  if (!fd || ::fstat(fd.get(), &read_one) != 0 || !S_ISREG(read_one.st_mode)) return false;
  char bytes[128];
  const ssize_t n = ::read(fd.get(), bytes, sizeof bytes);
  if (n <= 0) return false;
  const std::string_view text(bytes, static_cast<std::size_t>(n));
  if (!text.starts_with(flag_mark)) return false;
  std::string_view rest = text.substr(flag_mark.size());
  long pid = 0;
  const auto [end, fault] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  if (fault != std::errc{} || pid <= 0 || end == rest.data() + rest.size() || *end != ' ') return false;
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()) + 1);
  const std::string_view flag_boot = rest.substr(0, rest.find('\n'));
  const bool gone = flag_boot != boot || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
  if (!gone) return false;
  struct stat now_there {};
  if (::lstat(bsy.c_str(), &now_there) != 0 || now_there.st_ino != read_one.st_ino ||
      now_there.st_dev != read_one.st_dev) {
    return false;
  }
  return ::unlink(bsy.c_str()) == 0;
}

}  // namespace

Queued queue_file_attach(const platform::Disk& disk, const BsoPaths& paths, const std::string& file,
                         const std::function<void(const std::string& file)>& place) {
  make_folders(paths.folder);
  const std::string boot = boot_id();
  const std::string mark = std::string(flag_mark) + std::to_string(::getpid()) + " " + boot + "\n";
  if (!make_flag(paths.bsy, mark)) {
    // One that a killed run of ours left would block the node for good: the mailer's
    // own stale flags are its own to clear (binkd's kill-old-bsy).
    if (!cleared_if_stale(paths.bsy, boot) || !make_flag(paths.bsy, mark)) return Queued::busy;
  }
  const BusyFlag flag(paths.bsy);
  place(file);

  const std::string line = flo_line_sending_and_removing(file);
  std::string held;
  if (read_small_file(paths.flo, 16 * 1024 * 1024, held)) {
    std::size_t at = 0;
    while (at < held.size()) {
      std::size_t end = held.find('\n', at);
      if (end == std::string::npos) end = held.size();
      std::string_view existing(held.data() + at, end - at);
      if (!existing.empty() && existing.back() == '\r') existing.remove_suffix(1);
      if (existing == line) return Queued::queued;
      at = end + 1;
    }
  } else if (errno != ENOENT) {
    fail("cannot read", paths.flo);
  }
  // A flow file whose last line lacks its end gets one first, or our line would join it.
  const std::string text = (held.empty() || held.back() == '\n' ? "" : "\r\n") + line + "\r\n";
  // Half a line would name a prefix of the path, which the mailer would send and delete.
  disk.append(paths.flo, text, paths.flo);
  return Queued::queued;
}

}  // namespace league
