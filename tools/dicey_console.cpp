// dicey-console: the sysop's console for a door that serves one on a socket.
//   dicey-console PATH          attach to the door at PATH: its screen as the local
//                               console showed it, the sysop's keys, Ctrl-] detaches
//   dicey-console HOME          attach to the one node under HOME with a door serving,
//                               or list them when there are several
//   dicey-console --list [HOME] the nodes under HOME (default: here) with a live console
// The terminal is restored on every way out: detaching, the door ending, a signal.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console_server.h"
#include "platform/console/curses_console.h"
#include "platform/os/options.h"
#include "platform/os/posix_signals.h"
#include "platform/os/refusal.h"
#include "platform/os/standard_options.h"
#include "platform/os/unique_fd.h"
#include "platform/screen/console_protocol.h"
#include "platform/screen/screen_model.h"
#include "platform/text/cp437.h"
#include "platform/text/utf8_text.h"

namespace {

namespace console = platform::console;
using platform::UniqueFd;

constexpr const char* usage = "usage: dicey-console SOCKET|NODE|HOME\n       dicey-console --list [HOME]\n";
constexpr const char* help_text =
    "usage: dicey-console SOCKET|NODE|HOME\n"
    "   or: dicey-console --list [HOME]\n"
    "Watches and steers a running DICEY door from any terminal, through the console socket it\n"
    "serves (DICEY_CONSOLE; dicey-launch puts it at HOME/nodeN/console.sock). The keys are\n"
    "the local console's, F8, F9, F10 and Esc included; Ctrl-] detaches. Given a node's\n"
    "folder, it attaches to the door there; given the home, to its one node with a door\n"
    "serving, or it lists them when there are several.\n"
    "\n"
    "  --list [HOME]  the nodes under HOME (default: the current folder) with a live socket:\n"
    "                 the caller, the time left and whether a console watches\n"
    "  --help, -h     show this text\n"
    "  --version      show the version\n";
// Ctrl-], as telnet has it: a key no door dialogue wants.
constexpr char detach_key = 0x1d;
constexpr double answer_wait = 5.0;

double seconds_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A connection to the socket at `path`, or nothing with `error` saying why.
UniqueFd connect_to(const std::string& path, std::string& error) {
  sockaddr_un address{};
  if (!platform::fill_address(path, address)) {
    error = "the path is empty or too long";
    return {};
  }
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd || ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    error = errno == ECONNREFUSED ? "no door is serving it" : std::strerror(errno);
    return {};
  }
  return fd;
}

bool send_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads what is there into `reader`; false when the door has hung up.
bool read_some(int fd, console::FrameReader& reader) {
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    return !reader.broken();
  }
}

// The next frame, waiting up to `seconds` for it.
std::optional<console::Frame> await_frame(int fd, console::FrameReader& reader, double seconds) {
  const double end = seconds_now() + seconds;
  for (;;) {
    if (auto frame = reader.next()) return frame;
    const double left = end - seconds_now();
    if (left <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
    if (!read_some(fd, reader)) return std::nullopt;
  }
}

// The node a socket belongs to: the name of its folder.
std::string node_name(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
  const std::string name = folder.filename().string();
  return name.empty() ? path : name;
}

std::string time_left_text(std::int32_t seconds) {
  if (seconds <= 0) return "time is up";
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d left", seconds / 60, seconds % 60);
  return text;
}

// The caller's name as the console draws it, each byte its code page 437 glyph in
// UTF-8, padded to `width` glyphs. The name comes from the BBS's caller record, which a
// caller may have filled in: its control codes must not drive the sysop's terminal.
std::string shown_name(std::string_view name, std::size_t width) {
  std::string text;
  for (const char c : name)
    platform::append_utf8(text, platform::cp437_to_unicode(static_cast<unsigned char>(c)));
  if (name.size() < width) text.append(width - name.size(), ' ');
  return text;
}

// A node under a home whose door answers on its console socket.
struct LiveNode {
  std::string socket;
  std::string line;  // as the list shows it
};

std::vector<LiveNode> live_nodes(const std::string& home, std::error_code& error) {
  std::vector<std::string> nodes;
  for (const auto& entry : std::filesystem::directory_iterator(home, error)) {
    std::error_code ignored;
    if (entry.is_directory(ignored) &&
        std::filesystem::is_socket(entry.path() / console::socket_file_name, ignored)) {
      nodes.push_back(entry.path().filename().string());
    }
  }
  std::sort(nodes.begin(), nodes.end());
  std::vector<LiveNode> live;
  for (const std::string& node : nodes) {
    std::string why;
    const std::string socket = (std::filesystem::path(home) / node / console::socket_file_name).string();
    UniqueFd fd = connect_to(socket, why);
    if (!fd || !send_all(fd.get(), console::encode_hello(console::Purpose::status))) continue;
    console::FrameReader reader;
    const auto frame = await_frame(fd.get(), reader, answer_wait);
    const auto status = frame ? console::decode_status(*frame) : std::nullopt;
    if (!status) continue;
    const std::string caller = shown_name(status->caller_known ? status->caller_name : "(no caller yet)", 32);
    const std::string left = status->caller_known ? time_left_text(status->seconds_left) : "";
    char line[512];
    std::snprintf(line, sizeof line, "%-16s %s %-14s%s", node.c_str(), caller.c_str(), left.c_str(),
                  status->watched ? " watched" : "");
    live.push_back({socket, line});
  }
  return live;
}

// The live nodes under `home`, a line each; a refusal when there is none.
void list_nodes(const std::string& home) {
  std::error_code error;
  const std::vector<LiveNode> live = live_nodes(home, error);
  if (error) throw platform::Refusal{1, "dicey-console: cannot read " + home + ": " + error.message() + "\n"};
  for (const LiveNode& node : live) std::printf("%s\n", node.line.c_str());
  if (live.empty())
    throw platform::Refusal{1, "dicey-console: no node under " + home + " has a live console\n"};
}

// Why the session at the console ended, told once the terminal is the sysop's again.
struct Ending {
  std::string message;
  int status = 0;
};

Ending watch_session(int fd, console::FrameReader& reader, const std::string& path) {
  platform::PosixSignals signals;
  platform::CursesConsole terminal;
  const std::string node = node_name(path);
  terminal.set_title("DICEY console: node " + node + "   Ctrl-] detaches   ", path);
  platform::ScreenModel model;
  console::ScreenState screen;

  for (;;) {
    while (auto frame = reader.next()) {
      if (frame->type == console::FrameType::bell) {
        model.write("\a");
      } else {
        console::apply_screen(*frame, screen);
      }
    }
    if (reader.broken()) return {"dicey-console: the door on node " + node + " sent what no door sends", 1};
    console::draw_into(screen, model);
    terminal.present(model);

    pollfd polled[3] = {{fd, POLLIN, 0}, {terminal.poll_fd(), POLLIN, 0}, {signals.poll_fd(), POLLIN, 0}};
    // A resize interrupts the wait; curses then reports it as a key.
    (void)::poll(polled, 3, -1);
    if (signals.hangup_received() || signals.terminate_received())
      return {"dicey-console: ended by a signal", 1};
    if ((polled[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !read_some(fd, reader)) {
      return {"The visit on node " + node + " has ended.", 0};
    }
    for (std::string key = terminal.poll_key(); !key.empty(); key = terminal.poll_key()) {
      if (key.size() == 1 && key[0] == detach_key) return {"Detached from node " + node + ".", 0};
      if (!send_all(fd, console::encode_key(key))) return {"The visit on node " + node + " has ended.", 0};
    }
  }
}

int watch(const std::string& path) {
  if (!platform::CursesConsole::usable())
    throw platform::Refusal{1, "dicey-console: the console needs a terminal\n"};
  std::string why;
  UniqueFd fd = connect_to(path, why);
  if (!fd) throw platform::Refusal{1, "dicey-console: cannot attach to " + path + ": " + why + "\n"};
  console::FrameReader reader;
  // A door that turns this user away does so on accepting, so the hello may meet a
  // closed socket; the refusal is still there to read.
  (void)send_all(fd.get(), console::encode_hello(console::Purpose::watch));
  const auto answer = await_frame(fd.get(), reader, answer_wait);
  if (answer && answer->type == console::FrameType::refused) {
    const auto refused = console::decode_refused(*answer);
    // Up to a first NUL, if any: the words as a C string holds them.
    throw platform::Refusal{1, "dicey-console: " + path +
                                   " refused: " + std::string(refused ? refused->text.c_str() : "") + "\n"};
  }
  if (!answer || !console::decode_welcome(*answer))
    throw platform::Refusal{1, "dicey-console: " + path + " did not answer as a door's console\n"};
  Ending ending;
  try {
    ending = watch_session(fd.get(), reader, path);
  } catch (const std::exception& e) {
    ending = {std::string("dicey-console: ") + e.what(), 1};
  }
  std::fprintf(ending.status == 0 ? stdout : stderr, "%s\n", ending.message.c_str());
  return ending.status;
}

// What the command line asks: the list of live nodes under a home, or a console on a
// socket, a node's folder or a home.
struct Target {
  bool list = false;
  std::string path;
};

Target parse(int argc, char** argv) {
  const platform::OptionGrammar grammar{{{.id = 1, .names = {"--list"}, .ends_options = true}},
                                        platform::OptionStyle::leading};
  const platform::Refusal wrong_use{2, usage};
  Target target;
  std::vector<std::string> words;
  for (const platform::Argument& a : platform::read_arguments(argc, argv, grammar)) {
    if (a.kind == platform::Argument::Kind::option) {
      target.list = true;
    } else if (a.kind == platform::Argument::Kind::word) {
      words.push_back(a.value);
    } else {
      throw wrong_use;
    }
  }
  if (target.list) {
    if (words.size() > 1) throw wrong_use;
    target.path = words.empty() ? "." : words[0];
    return target;
  }
  if (words.size() != 1 || words[0].empty() || words[0][0] == '-') throw wrong_use;
  target.path = words[0];
  return target;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered = platform::answer_standard_option(argc, argv, "dicey-console", help_text))
    return *answered;
  try {
    const Target target = parse(argc, argv);
    if (target.list) {
      list_nodes(target.path);
      return 0;
    }
    const std::string& path = target.path;
    // A folder: a node's, whose socket is there, or a home, whose one serving node is
    // meant, or which lists them when there are several.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
      const std::filesystem::path socket = std::filesystem::path(path) / console::socket_file_name;
      if (std::filesystem::is_socket(socket, ignored)) return watch(socket.string());
      std::error_code error;
      const std::vector<LiveNode> live = live_nodes(path, error);
      if (live.size() == 1) return watch(live.front().socket);
      list_nodes(path);
      std::fprintf(stderr, "dicey-console: attach to one with dicey-console %s/NODE\n", path.c_str());
      return 0;
    }
    return watch(path);
  } catch (const platform::Refusal& refusal) {
    return platform::told(refusal);
  }
}
