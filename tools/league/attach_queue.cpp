// Writing the flow file under the node's busy flag.
#include "tools/league/attach_queue.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

Queued queue_file_attach(const BsoPaths& paths, const std::string& file,
                         const std::function<void(const std::string& file)>& place) {
  make_folders(paths.folder);
  // O_EXCL makes the test for a flag and its creation one step, so a mailer and this run cannot
  // both take the node.
  platform::UniqueFd bsy(::open(paths.bsy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!bsy) {
    if (errno == EEXIST) return Queued::busy;
    fail("cannot make the busy flag", paths.bsy);
  }
  // Set up after the open has succeeded, since its destructor deletes the file: any earlier, a
  // busy return would remove the mailer's flag.
  const BusyFlag flag(paths.bsy);
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::write(bsy.get(), pid.data(), pid.size()) < 0) fail("cannot write", paths.bsy);
  // The copy is in place before a line names it. If this throws, no line is added and the flag
  // still goes.
  place(file);

  const std::string line = flo_line_sending_and_removing(file);
  std::string held;
  if (read_small_file(paths.flo, 16 * 1024 * 1024, held)) {
    std::size_t at = 0;
    while (at < held.size()) {
      std::size_t end = held.find('\n', at);
      if (end == std::string::npos) end = held.size();
      std::string_view existing(held.data() + at, end - at);
      // Lines ending in LF or CR LF both match, so a file queued twice keeps one line.
      if (!existing.empty() && existing.back() == '\r') existing.remove_suffix(1);
      if (existing == line) return Queued::queued;
      at = end + 1;
    }
  } else if (errno != ENOENT) {
    fail("cannot read", paths.flo);
  }
  // A flow file whose last line lacks its end gets one first, or our line would join it.
  const std::string text = (held.empty() || held.back() == '\n' ? "" : "\r\n") + line + "\r\n";
  // Declared after the flag, so it is closed before the flag is removed.
  platform::UniqueFd flo(::open(paths.flo.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
  if (!flo) fail("cannot open", paths.flo);
  if (::write(flo.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    fail("cannot write", paths.flo);
  }
  return Queued::queued;
}

}  // namespace league
