// The console socket's life: made safely (a folder only the user can enter, mode 0600,
// a stale socket of a killed door replaced, a live one left alone), every connection
// checked against the user, and one watcher served without ever blocking the door.
#include "platform/console/console_server.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/files/file_name.h"

namespace platform {
namespace {

// Connections that have not said what they want yet; the oldest goes when more come.
constexpr std::size_t max_newcomers = 4;
// A hello is ten bytes; a newcomer that sends more without one is not a watcher.
constexpr std::size_t max_newcomer_bytes = 64;
// Keys a watcher may have waiting before more are dropped.
constexpr std::size_t max_keys = 1024;
constexpr int max_events = 16;

// Whether something listens at `address`. A full backlog counts as listening.
bool door_listens(const sockaddr_un& address) {
  UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!probe) return false;
  if (::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
  return errno == EAGAIN || errno == EINPROGRESS;
}

bool add_to_epoll(int epoll, int fd, std::uint32_t events) {
  epoll_event event{};
  event.events = events;
  event.data.fd = fd;
  return ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) == 0;
}

// Sends what fits now; the rest is dropped. Only for the short replies to a newcomer,
// which an empty socket buffer always takes whole.
void send_now(int fd, const std::string& frame) {
  (void)::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace

bool fill_address(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

std::unique_ptr<ConsoleServer> ConsoleServer::open(const std::string& path, Clock& clock, std::ostream& log) {
  const std::string refusal = "dicey: not serving the console at " + path + ": ";
  sockaddr_un address;
  if (!fill_address(path, address)) {
    log << refusal << "the path is empty or too long\n";
    return nullptr;
  }
  // Anyone who can enter the folder could replace the socket under the door, or race
  // it to the name: the folder must be the user's alone.
  const std::string folder = split_path(path).dir;
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
      (info.st_mode & 077) != 0) {
    log << refusal << "its folder " << folder << " must be a folder of uid " << ::geteuid()
        << " that no one else may enter (mode 0700)\n";
    return nullptr;
  }
  if (::lstat(path.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode)) {
      log << refusal << "something that is not a socket is there\n";
      return nullptr;
    }
    if (door_listens(address)) {
      log << refusal << "another door is serving it\n";
      return nullptr;
    }
    // A door that was killed left its socket behind.
    ::unlink(path.c_str());
  } else if (errno != ENOENT) {
    log << refusal << std::strerror(errno) << "\n";
    return nullptr;
  }

  UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!listener) {
    log << refusal << std::strerror(errno) << "\n";
    return nullptr;
  }
  // The door is single-threaded, so the narrowed umask covers this bind alone.
  const mode_t old_mask = ::umask(0177);
  const int bound = ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int bind_error = errno;
  ::umask(old_mask);
  if (bound != 0) {
    log << refusal << std::strerror(bind_error) << "\n";
    return nullptr;
  }
  if (::chmod(path.c_str(), 0600) != 0 || ::listen(listener.get(), 8) != 0 ||
      ::lstat(path.c_str(), &info) != 0) {
    log << refusal << std::strerror(errno) << "\n";
    ::unlink(path.c_str());
    return nullptr;
  }
  UniqueFd epoll(::epoll_create1(EPOLL_CLOEXEC));
  if (!epoll || !add_to_epoll(epoll.get(), listener.get(), EPOLLIN)) {
    log << refusal << std::strerror(errno) << "\n";
    ::unlink(path.c_str());
    return nullptr;
  }
  return std::unique_ptr<ConsoleServer>(
      new ConsoleServer(path, std::move(listener), std::move(epoll), info.st_dev, info.st_ino, clock, log));
}

ConsoleServer::ConsoleServer(std::string path, UniqueFd listener, UniqueFd epoll, dev_t dev, ino_t ino,
                             Clock& clock, std::ostream& log)
    : path_(std::move(path)),
      listener_(std::move(listener)),
      epoll_(std::move(epoll)),
      dev_(dev),
      ino_(ino),
      clock_(clock),
      log_(log) {}

ConsoleServer::~ConsoleServer() {
  // Only the socket this door made: another may have taken the name since.
  struct stat info {};
  if (::lstat(path_.c_str(), &info) == 0 && info.st_dev == dev_ && info.st_ino == ino_)
    ::unlink(path_.c_str());
}

void ConsoleServer::set_caller(std::string name, double door_start_time, double door_time_limit) {
  caller_known_ = true;
  caller_name_ = std::move(name);
  door_start_time_ = door_start_time;
  door_time_limit_ = door_time_limit;
}

console::Status ConsoleServer::status() const {
  console::Status s;
  s.caller_known = caller_known_;
  s.watched = watched();
  s.caller_name = caller_name_;
  if (caller_known_) {
    const double left = door_time_limit_ - elapsed_since(door_start_time_, clock_.seconds_since_midnight());
    s.seconds_left =
        static_cast<std::int32_t>(std::clamp(std::floor(left), double{INT32_MIN}, double{INT32_MAX}));
  }
  return s;
}

void ConsoleServer::present(ScreenModel& screen) {
  // Unwatched, the screen is not even looked at: a watcher who comes takes it as it is then.
  screen_ = &screen;
  if (!watcher_) return;
  take_screen(screen);
  if (!fell_behind_) {
    std::string changes = console::encode_changes(sent_, latest_);
    if (!changes.empty()) queue(std::move(changes));
    sent_ = latest_;
  }
  if (take_bells(screen)) queue(console::encode_bell());
  flush();
}

void ConsoleServer::take_screen(const ScreenModel& screen) {
  if (screen.generation() != latest_generation_ || screen.cursor_row() != latest_.cursor_row ||
      screen.cursor_col() != latest_.cursor_col) {
    latest_ = console::snapshot(screen);
    latest_generation_ = screen.generation();
  }
}

bool ConsoleServer::take_bells(const ScreenModel& screen) {
  const bool rung = screen.bells() != bells_seen_;
  bells_seen_ = screen.bells();
  return rung;
}

std::string ConsoleServer::poll_key() {
  service_events();
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void ConsoleServer::service_events() {
  epoll_event events[max_events];
  const int n = ::epoll_wait(epoll_.get(), events, max_events, 0);
  for (int i = 0; i < n; ++i) {
    const int fd = events[i].data.fd;
    if (fd == listener_.get()) {
      accept_connections();
    } else if (watcher_ && fd == watcher_.get()) {
      if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) read_watcher();
      if (watcher_ && (events[i].events & EPOLLOUT)) flush();
    } else {
      for (std::size_t k = 0; k < newcomers_.size(); ++k) {
        if (newcomers_[k].fd.get() == fd) {
          read_newcomer(k);
          break;
        }
      }
    }
  }
}

void ConsoleServer::accept_connections() {
  for (;;) {
    UniqueFd fd(::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd) return;
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) continue;
    if (peer.uid != ::geteuid() && peer.uid != 0) {
      log_ << "dicey: the console at " << path_ << " refused a watcher of uid " << peer.uid << " (pid "
           << peer.pid << "): only uid " << ::geteuid() << " and root may watch\n";
      send_now(fd.get(),
               console::encode_refused(console::Refusal::user, "only the door's user or root may watch"));
      continue;
    }
    if (newcomers_.size() >= max_newcomers) newcomers_.erase(newcomers_.begin());
    if (!add_to_epoll(epoll_.get(), fd.get(), EPOLLIN)) continue;
    newcomers_.push_back(Newcomer{std::move(fd), {}});
    // A watcher sends its hello with the connect, so it is usually here already.
    read_newcomer(newcomers_.size() - 1);
  }
}

void ConsoleServer::read_newcomer(std::size_t index) {
  Newcomer& newcomer = newcomers_[index];
  char buffer[max_newcomer_bytes];
  const ssize_t n = ::read(newcomer.fd.get(), buffer, sizeof buffer);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n > 0) newcomer.reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  std::optional<console::Frame> frame = newcomer.reader.next();
  if (frame) {
    if (const auto hello = console::decode_hello(*frame)) greet(newcomer, *hello);
  } else if (n > 0 && newcomer.reader.buffered() < max_newcomer_bytes && !newcomer.reader.broken()) {
    return;  // the rest of the hello is still coming
  }
  newcomers_.erase(newcomers_.begin() + static_cast<std::ptrdiff_t>(index));
}

void ConsoleServer::greet(Newcomer& newcomer, const console::Hello& hello) {
  if (hello.version != console::protocol_version) {
    send_now(newcomer.fd.get(), console::encode_refused(console::Refusal::version,
                                                        "this door speaks console protocol version " +
                                                            std::to_string(console::protocol_version)));
    return;
  }
  if (hello.purpose == console::Purpose::status) {
    send_now(newcomer.fd.get(), console::encode_status(status()));
    return;
  }
  if (watcher_) {
    send_now(newcomer.fd.get(),
             console::encode_refused(console::Refusal::busy, "another console is watching this node"));
    log_ << "dicey: the console at " << path_ << " refused a second watcher\n";
    return;
  }
  watcher_ = std::move(newcomer.fd);
  watcher_reader_ = std::move(newcomer.reader);
  // The bells rung while nobody watched are not the watcher's.
  if (screen_) {
    take_screen(*screen_);
    take_bells(*screen_);
  }
  queue(console::encode_welcome());
  queue(console::encode_screen(latest_));
  sent_ = latest_;
  flush();
  take_keys();  // keys sent along with the hello
}

void ConsoleServer::read_watcher() {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(watcher_.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    if (n <= 0) {
      forget_watcher();
      return;
    }
    watcher_reader_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    take_keys();
    if (!watcher_) return;
  }
}

void ConsoleServer::take_keys() {
  while (std::optional<console::Frame> frame = watcher_reader_.next()) {
    const std::optional<std::string> key = console::decode_key(*frame);
    if (key && keys_.size() < max_keys) keys_.push_back(*key);
  }
  if (watcher_reader_.broken()) forget_watcher();
}

void ConsoleServer::forget_watcher() {
  watcher_.reset();  // closing takes it out of the epoll set
  watcher_reader_ = {};
  out_.clear();
  out_sent_ = 0;
  out_bytes_ = 0;
  writable_wanted_ = false;
  fell_behind_ = false;
}

void ConsoleServer::queue(std::string frame) {
  if (fell_behind_) return;
  if (out_bytes_ + frame.size() > max_backlog) {
    // Whole frames only: a frame begun on the socket must be finished.
    const bool begun = out_sent_ > 0;
    std::string front = begun ? std::move(out_.front()) : std::string();
    out_.clear();
    out_bytes_ = 0;
    if (begun) {
      out_bytes_ = front.size() - out_sent_;
      out_.push_back(std::move(front));
    }
    fell_behind_ = true;
    return;
  }
  out_bytes_ += frame.size();
  out_.push_back(std::move(frame));
}

void ConsoleServer::flush() {
  while (watcher_) {
    while (!out_.empty()) {
      const std::string& front = out_.front();
      const ssize_t n = ::send(watcher_.get(), front.data() + out_sent_, front.size() - out_sent_,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) {
        want_writable(true);
        return;
      }
      if (n < 0) {
        forget_watcher();
        return;
      }
      out_sent_ += static_cast<std::size_t>(n);
      out_bytes_ -= static_cast<std::size_t>(n);
      if (out_sent_ == front.size()) {
        out_.pop_front();
        out_sent_ = 0;
      }
    }
    if (!fell_behind_) break;
    // Caught up: what was dropped is replaced by the whole screen as it is now.
    fell_behind_ = false;
    queue(console::encode_screen(latest_));
    sent_ = latest_;
  }
  want_writable(false);
}

void ConsoleServer::want_writable(bool on) {
  if (!watcher_ || on == writable_wanted_) return;
  epoll_event event{};
  event.events = EPOLLIN | (on ? EPOLLOUT : 0u);
  event.data.fd = watcher_.get();
  if (::epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, watcher_.get(), &event) == 0) writable_wanted_ = on;
}

}  // namespace platform
