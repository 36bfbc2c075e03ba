// Wakes the door's wait when the carrier-detect line of a tty changes. A helper thread
// blocks in the driver's wait for a modem-line change (TIOCMIWAIT) and marks each
// change on an eventfd that the wait polls beside the line, so a hang-up at a silent
// prompt is seen at once with no wake-up while nothing happens. The driver's wait sees
// only changes after it is entered, so before each wait the helper reads the lines and
// marks a carrier other than the one it last saw. The helper only marks; the door's
// own thread still reads the lines. A driver that cannot wait (a
// pseudo-terminal, some adapters) ends the helper, which marks once more, and the
// line is then looked at every second instead.
#pragma once

#include <pthread.h>

#include <atomic>

#include "platform/os/unique_fd.h"

namespace platform {

class ModemWatch {
 public:
  // Starts the helper on `line_fd`, which must stay open until stop(); `lines` is the
  // door's own reading of the lines (TIOCMGET) before it.
  ModemWatch(int line_fd, int lines);
  ~ModemWatch() { stop(); }
  ModemWatch(const ModemWatch&) = delete;
  ModemWatch& operator=(const ModemWatch&) = delete;

  // Ends the helper and waits for it; the marks stay readable.
  void stop();
  // Readable once the lines have changed since the last take_changes().
  int poll_fd() const { return changes_.get(); }
  // Clears the marks. Called before the lines are read, so a change after the reading
  // marks again.
  void take_changes();
  // False once the driver has refused to wait, or the wait has failed.
  bool driver_waits() const { return driver_waits_.load(); }

 private:
  static void* run(void* self);
  void watch();
  void mark();

  int line_fd_;
  // The carrier as the helper last saw it; only the helper touches it once started.
  bool carrier_;
  UniqueFd changes_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> driver_waits_{true};
  pthread_t thread_{};
  bool running_ = false;
};

}  // namespace platform
