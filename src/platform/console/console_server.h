// The door's console socket: a Unix stream socket where one watcher at a time (the
// same user or root) sees the local screen and types as the sysop's keyboard. It is a
// Display and a Keyboard, so the terminal drives it as it drives the local console.
// Nothing here ever blocks the door: a watcher that does not keep up loses what it has
// not taken and gets a whole screen once it does. Its one poll_fd() is an epoll set.
#pragma once

#include <sys/types.h>
#include <sys/un.h>

#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/unique_fd.h"
#include "platform/screen/console_protocol.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen_model.h"

namespace platform {

// Fills `address` for the socket at `path`; false when the path is empty or too long.
bool fill_address(const std::string& path, sockaddr_un& address);

class ConsoleServer : public Display, public Keyboard {
 public:
  // Output a watcher may leave untaken before it is dropped and sent a whole screen
  // instead: about a dozen screens, beyond what the socket itself holds.
  static constexpr std::size_t max_backlog = 64 * 1024;

  // Serves at `path`, or returns nothing after saying why on `log`: the folder is not
  // the user's alone, the path is taken by something else or by a live door.
  static std::unique_ptr<ConsoleServer> open(const std::string& path, Clock& clock, std::ostream& log);
  ~ConsoleServer() override;
  ConsoleServer(const ConsoleServer&) = delete;
  ConsoleServer& operator=(const ConsoleServer&) = delete;

  // What a status query reports: the caller, the door's start and its time limit, as
  // the door's own timers measure the time left.
  void set_caller(std::string name, double door_start_time, double door_time_limit);

  void present(ScreenModel& screen) override;
  bool shown() const override { return watched(); }
  std::string poll_key() override;
  int poll_fd() const override { return epoll_.get(); }

  bool watched() const { return static_cast<bool>(watcher_); }

 private:
  // A connection that has not said yet whether it watches or asks for the status.
  struct Newcomer {
    UniqueFd fd;
    console::FrameReader reader;
  };

  ConsoleServer(std::string path, UniqueFd listener, UniqueFd epoll, dev_t dev, ino_t ino, Clock& clock,
                std::ostream& log);

  void service_events();
  void accept_connections();
  void read_newcomer(std::size_t index);
  void greet(Newcomer& newcomer, const console::Hello& hello);
  void read_watcher();
  void take_keys();
  void forget_watcher();
  void queue(std::string frame);
  void flush();
  void want_writable(bool on);
  // Brings the latest screen up to `screen`.
  void take_screen(const ScreenModel& screen);
  // Whether `screen` has rung since the last look.
  bool take_bells(const ScreenModel& screen);
  console::Status status() const;

  std::string path_;
  UniqueFd listener_;
  UniqueFd epoll_;
  dev_t dev_;
  ino_t ino_;
  Clock& clock_;
  std::ostream& log_;

  std::vector<Newcomer> newcomers_;
  UniqueFd watcher_;
  console::FrameReader watcher_reader_;
  std::deque<std::string> out_;  // whole frames; the first may be partly sent
  std::size_t out_sent_ = 0;     // bytes of out_.front() already written
  std::size_t out_bytes_ = 0;
  bool writable_wanted_ = false;
  bool fell_behind_ = false;
  std::deque<std::string> keys_;

  // The screen presented, the picture last taken of it, and what the watcher has been sent.
  const ScreenModel* screen_ = nullptr;
  console::ScreenState latest_;
  console::ScreenState sent_;
  std::uint64_t latest_generation_ = 0;
  std::uint64_t bells_seen_ = 0;  // the screen's bells that have been passed on

  bool caller_known_ = false;
  std::string caller_name_;
  double door_start_time_ = 0;
  double door_time_limit_ = 0;
};

}  // namespace platform
