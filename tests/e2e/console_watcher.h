// A watcher of a door's console socket for tests: connects and says hello, reads the
// frames the door sends into a screen, and types keys, all with time limits so that a
// door that does not answer fails the test instead of hanging it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/os/unique_fd.h"
#include "platform/screen/console_protocol.h"

namespace e2e {

class Watcher {
 public:
  // Connects to `path` and sends a hello for `purpose`; connected() tells whether it
  // could connect.
  explicit Watcher(const std::string& path,
                   platform::console::Purpose purpose = platform::console::Purpose::watch);

  bool connected() const { return static_cast<bool>(fd_); }
  int fd() const { return fd_.get(); }
  void close() { fd_.reset(); }

  // Reads and applies frames until `done()` holds, the door hangs up or `seconds` pass;
  // returns done(). `between` runs before each wait (a test serving the door in-process).
  bool read_until(const std::function<bool()>& done, double seconds = 5,
                  const std::function<void()>& between = {});
  // Waits until the screen shows `text` somewhere.
  bool wait_for_text(const std::string& text, double seconds = 5, const std::function<void()>& between = {});
  void key(const std::string& key);

  // Row `row` of the screen, as the door's model holds it.
  std::string row_text(int row) const;
  bool shows(const std::string& text) const;

  platform::console::ScreenState screen;
  bool welcomed = false;
  bool hung_up = false;
  int whole_screens = 0;
  int bells = 0;
  std::optional<platform::console::Refused> refused;
  std::optional<platform::console::Status> status;

 private:
  void take(const platform::console::Frame& frame);

  platform::UniqueFd fd_;
  platform::console::FrameReader reader_;
};

}  // namespace e2e
