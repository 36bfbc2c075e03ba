// The test watcher: a blocking client of the console socket with time limits.
#include "e2e/console_watcher.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "platform/console/console_server.h"

namespace e2e {
namespace {

namespace console = platform::console;

double seconds_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Watcher::Watcher(const std::string& path, console::Purpose purpose) {
  sockaddr_un address{};
  if (!platform::fill_address(path, address)) return;
  platform::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return;
  // A door that refuses the peer closes on accepting, so the hello may fail while
  // the refusal still waits to be read.
  const std::string hello = console::encode_hello(purpose);
  (void)!::send(fd.get(), hello.data(), hello.size(), MSG_NOSIGNAL);
  fd_ = std::move(fd);
}

void Watcher::take(const console::Frame& frame) {
  switch (frame.type) {
    case console::FrameType::welcome:
      welcomed = console::decode_welcome(frame).has_value();
      break;
    case console::FrameType::refused:
      refused = console::decode_refused(frame);
      break;
    case console::FrameType::status:
      status = console::decode_status(frame);
      break;
    case console::FrameType::bell:
      ++bells;
      break;
    case console::FrameType::screen:
      ++whole_screens;
      [[fallthrough]];
    case console::FrameType::changes:
      if (!console::apply_screen(frame, screen)) throw std::runtime_error("a malformed screen frame");
      break;
    default:
      break;
  }
}

bool Watcher::read_until(const std::function<bool()>& done, double seconds,
                         const std::function<void()>& between) {
  const double end = seconds_now() + seconds;
  while (!done()) {
    if (!fd_ || hung_up || seconds_now() >= end) return done();
    if (between) between();
    pollfd p{fd_.get(), POLLIN, 0};
    if (::poll(&p, 1, between ? 10 : 50) <= 0) continue;
    char buffer[16384];
    const ssize_t n = ::read(fd_.get(), buffer, sizeof buffer);
    if (n <= 0) {
      hung_up = true;
      continue;
    }
    reader_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    while (auto frame = reader_.next()) take(*frame);
    if (reader_.broken()) throw std::runtime_error("the door's console stream broke");
  }
  return true;
}

bool Watcher::wait_for_text(const std::string& text, double seconds, const std::function<void()>& between) {
  return read_until([&] { return shows(text); }, seconds, between);
}

void Watcher::key(const std::string& key) {
  const std::string frame = console::encode_key(key);
  if (::send(fd_.get(), frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) {
    throw std::runtime_error("a key to the door's console failed");
  }
}

std::string Watcher::row_text(int row) const {
  std::string text;
  for (const platform::Cell& cell : screen.cells[row - 1]) text.push_back(static_cast<char>(cell.ch));
  return text;
}

bool Watcher::shows(const std::string& text) const {
  for (int r = 1; r <= platform::ScreenModel::rows; ++r) {
    if (row_text(r).find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace e2e
