// dicey-launch: what a BBS host's door entry calls. It turns the host's drop file into
// the door's files in the node's own folder under the door's home, starts dicey in the
// home (where every node shares the screens, the player file and hicard.scr) on the
// caller's line, waits, clears the node's files away and ends with the door's status.
// --init makes a home folder from the installed screens.
#include <getopt.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console/console_protocol.h"
#include "tools/door_files.h"
#include "tools/drop_file.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* usage_text =
    "usage: dicey-launch [--home DIR] [--node N] [--stdio | --connect HOST:PORT] [--utf8]\n"
    "                    [--display | --no-display] DROPFILE\n"
    "   or: dicey-launch --init DIR\n"
    "Runs one visit of the DICEY door for the caller of a host's DOOR32.SYS, DOOR.SYS or\n"
    "DORINFOn.DEF, and ends with the door's exit status.\n"
    "\n"
    "  --home DIR          the door's home folder: screens, player file, hicard.scr\n"
    "                      (default: the current folder); node N works in DIR/nodeN\n"
    "  --node N            the node number (default: the drop file's, else 1)\n"
    "  --stdio             the caller is on the standard streams, whatever the drop file says\n"
    "  --connect HOST:PORT the door connects to a TCP port the host opened for the caller\n"
    "  --utf8              send the caller UTF-8 in place of code page 437\n"
    "  --display, --no-display\n"
    "                      the sysop's screen shows the visit from the start (default: on)\n"
    "  --init DIR          make (or complete) a home folder from the bundled screens\n"
    "  --help              show this text\n";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  bool help = false;
  std::string home;
  int node = 0;  // 0: from the drop file
  bool stdio = false;
  std::string connect;
  bool utf8 = false;
  bool display = true;
  std::string init;
  std::string drop_file;
};

int node_number(const std::string& text) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(text) == 0)
    throw UsageError("--node needs a whole number from 1 to 9999, not '" + text + "'");
  return std::stoi(text);
}

Options parse(int argc, char** argv) {
  enum Opt { home = 1, node, stdio, connect, utf8, display, no_display, init, help };
  static const option options[] = {
      {"home", required_argument, nullptr, home},
      {"node", required_argument, nullptr, node},
      {"stdio", no_argument, nullptr, stdio},
      {"connect", required_argument, nullptr, connect},
      {"utf8", no_argument, nullptr, utf8},
      {"display", no_argument, nullptr, display},
      {"no-display", no_argument, nullptr, no_display},
      {"init", required_argument, nullptr, init},
      {"help", no_argument, nullptr, help},
      {nullptr, 0, nullptr, 0},
  };
  Options o;
  opterr = 0;
  for (int opt; (opt = getopt_long(argc, argv, "", options, nullptr)) != -1;) {
    const std::string arg = optarg ? optarg : "";
    switch (opt) {
      case home:
        o.home = arg;
        break;
      case node:
        o.node = node_number(arg);
        break;
      case stdio:
        o.stdio = true;
        break;
      case connect:
        o.connect = arg;
        break;
      case utf8:
        o.utf8 = true;
        break;
      case display:
        o.display = true;
        break;
      case no_display:
        o.display = false;
        break;
      case init:
        o.init = arg;
        break;
      case help:
        o.help = true;
        return o;
      default:
        throw UsageError("unknown option or missing value: " + std::string(argv[optind - 1]));
    }
  }
  if (optind < argc) o.drop_file = argv[optind++];
  if (optind < argc) throw UsageError("unexpected argument: " + std::string(argv[optind]));
  if (!o.init.empty()) {
    if (!o.drop_file.empty()) throw UsageError("--init makes a home folder and starts no door");
    return o;
  }
  if (o.drop_file.empty()) throw UsageError("which drop file?");
  if (o.stdio && !o.connect.empty()) throw UsageError("--stdio and --connect name two different lines");
  if (!o.connect.empty()) {
    const auto colon = o.connect.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == o.connect.size())
      throw UsageError("--connect needs HOST:PORT, not '" + o.connect + "'");
  }
  return o;
}

// The folder this program was started from; dicey and the shared screens are found from it.
fs::path own_folder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) throw std::runtime_error("cannot find my own program: " + ec.message());
  return exe.parent_path();
}

int make_home(const fs::path& home) {
  const fs::path share = own_folder() / ".." / "share" / "dicey";
  if (!fs::is_directory(share))
    throw std::runtime_error("no bundled screens in " + share.lexically_normal().string());
  fs::create_directories(home);
  int copied = 0;
  for (const auto& entry : fs::directory_iterator(share)) {
    if (!entry.is_regular_file()) continue;
    const fs::path target = home / entry.path().filename();
    // A screen the sysop has edited stays as it is.
    if (fs::exists(target)) continue;
    fs::copy_file(entry.path(), target);
    ++copied;
  }
  std::cout << "dicey-launch: home folder " << home.string() << " ready, " << copied << " screen(s) copied\n";
  return 0;
}

// Runs the door and waits for it. The host's hang-up, termination and interrupt go on
// to the door, which ends its visit on them, while this program waits for it to finish.
int run_door(const fs::path& home, const std::vector<std::string>& args) {
  sigset_t forwarded;
  sigemptyset(&forwarded);
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGCHLD}) sigaddset(&forwarded, sig);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &forwarded, &before);

  const pid_t launcher = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error(std::string("cannot start the door: ") + std::strerror(errno));
  if (child == 0) {
    // A host that kills the launcher outright must not leave the door playing for
    // nobody: the door is then asked to end, and leaves with the wallet saved.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != launcher) ::_exit(127);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (::chdir(home.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    std::cerr << "dicey-launch: cannot run " << args[0] << ": " << std::strerror(errno) << "\n";
    ::_exit(127);
  }
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    int sig = 0;
    if (sigwait(&forwarded, &sig) != 0) continue;
    if (sig != SIGCHLD) ::kill(child, sig);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

int launch(const Options& o) {
  std::error_code ec;
  const fs::path home =
      fs::absolute(o.home.empty() ? fs::current_path() : fs::path(o.home)).lexically_normal();
  if (!fs::is_directory(home, ec))
    throw std::runtime_error("no home folder " + home.string() + " (make one with --init)");

  bridge::DropCaller caller = bridge::read_drop_file(o.drop_file);
  if (o.stdio) caller.line = "stdio";
  if (!o.connect.empty()) caller.line = "connect:" + o.connect;
  if (caller.line.empty())
    throw std::runtime_error(o.drop_file +
                             " line 2: a negative comm handle names no line; the host keeps the caller "
                             "itself: give --stdio or --connect HOST:PORT");
  const int node = o.node != 0 ? o.node : caller.node > 0 ? caller.node : 1;

  // The node's console socket will live in its folder: only the door's own user may enter.
  const std::string node_name = "node" + std::to_string(node);
  const fs::path node_dir = home / node_name;
  fs::create_directories(node_dir);
  fs::permissions(node_dir, fs::perms::owner_all, fs::perm_options::replace);

  bridge::write_door_files(caller, node_dir, {node_name + "/PCBOARD.SYS", "PLAYERS.DAT"}, o.display);
  if (caller.local()) {
    ::unsetenv("DICEY_COM1");
  } else {
    ::setenv("DICEY_COM1", caller.line.c_str(), 1);
  }
  if (o.utf8) ::setenv("DICEY_CHARSET", "utf-8", 1);
  ::setenv("DICEY_CONSOLE", (node_dir / platform::console::socket_file_name).c_str(), 0);

  const fs::path door = own_folder() / "dicey";
  const int status = run_door(home, {door.string(), (node_dir / "DOOR.CFG").string(), "/NETWORK"});
  for (const char* name : {"PCBOARD.SYS", "PCBOARD.DAT", "DOOR.CFG"}) fs::remove(node_dir / name, ec);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options o = parse(argc, argv);
    if (o.help) {
      std::cout << usage_text;
      return 0;
    }
    if (!o.init.empty()) return make_home(fs::absolute(o.init));
    return launch(o);
  } catch (const UsageError& e) {
    std::cerr << "dicey-launch: " << e.what() << "\nTry 'dicey-launch --help'.\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "dicey-launch: " << e.what() << "\n";
    return 1;
  }
}
