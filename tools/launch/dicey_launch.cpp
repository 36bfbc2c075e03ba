// dicey-launch: what a BBS host's door entry calls. It turns the host's drop file into
// the door's files in the node's own folder under the door's home, starts dicey in the
// home (where every node shares the screens, the player file and hicard.scr) on the
// caller's line, waits, clears the node's files away and ends with the door's status.
// --init makes a home folder from the installed screens.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "bbs/bbsdev_drop.h"
#include "bbs/door_files.h"
#include "bbs/drop_file.h"
#include "door/door_settings.h"
#include "platform/files/files.h"
#include "platform/line/connect_line.h"
#include "platform/line/screen_size.h"
#include "platform/os/options.h"
#include "platform/os/refusal.h"
#include "platform/os/standard_options.h"
#include "platform/os/unique_fd.h"
#include "platform/screen/console_protocol.h"
#include "platform/text/user_key.h"
#include "platform/text/utf8_text.h"
#include "tools/launch/refused_launch.h"
#include "tools/node_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* usage_text =
    "usage: dicey-launch [--home DIR] [--node N] [--stdio | --connect HOST:PORT]\n"
    "                    [--utf8 | --charset NAME]\n"
    "                    [--display | --no-display] [--type KIND] [--check] [DROPFILE]\n"
    "   or: dicey-launch --init DIR\n"
    "Runs one visit of the DICEY door for the caller of a host's DOOR32.SYS, DOOR.SYS,\n"
    "DORINFOn.DEF or BBSDEV.DRP (without DROPFILE: the one BBSDEV_DRP names), and ends with\n"
    "the door's exit status. A node in use is refused.\n"
    "\n"
    "  --home DIR          the door's home folder: screens, player file, hicard.scr\n"
    "                      (default: the current folder); node N works in DIR/nodeN\n"
    "  --node N            the node number (default: the drop file's, else 1)\n"
    "  --stdio             the caller is on the standard streams, whatever the drop file says\n"
    "  --connect HOST:PORT the door connects to a TCP port the host opened for the caller\n"
    "  --utf8              send the caller UTF-8 in place of code page 437\n"
    "  --charset NAME      send the caller IBM437 (code page 437), UTF-8 or US-ASCII\n"
    "                      (default: a BBSDEV.DRP's, else IBM437)\n"
    "  --display, --no-display\n"
    "                      the sysop's screen shows the visit from the start (default: the\n"
    "                      drop file's wish, else on)\n"
    "  --type KIND         read the drop file as door32, doorsys, dorinfo or bbsdev whatever\n"
    "                      its name\n"
    "  --check             start no door: show what the visit would be, or why it would fail\n"
    "  --init DIR          make (or complete) a home folder from the bundled screens\n"
    "  --help, -h          show this text\n"
    "  --version           show the version\n";

// A wrong command line, with a pointer to --help.
platform::Refusal wrong_use(const std::string& why) {
  return platform::wrong_use("dicey-launch", why);
}

struct Options {
  bool help = false;
  std::string home;
  int node = 0;  // 0: from the drop file
  bool stdio = false;
  std::string connect;
  std::string charset;          // empty: the drop file's, else code page 437
  std::optional<bool> display;  // empty: the drop file's wish, else on
  std::string init;
  std::string drop_file;
  std::optional<bridge::DropKind> type;  // empty: the drop file's name or content tells
  bool check = false;
};

int node_number(const std::string& text) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(text) == 0 || std::stoi(text) > bridge::most_node)
    throw wrong_use("--node needs a whole number from 1 to " + std::to_string(bridge::most_node) + ", not '" +
                    text + "'");
  return std::stoi(text);
}

Options parse(int argc, char** argv) {
  enum Opt { home = 1, node, stdio, connect, utf8, charset, display, no_display, init, type, check, help };
  const platform::OptionGrammar grammar{{
      {home, {"--home"}, true},
      {node, {"--node"}, true},
      {stdio, {"--stdio"}},
      {connect, {"--connect"}, true},
      {utf8, {"--utf8"}},
      {charset, {"--charset"}, true},
      {display, {"--display"}},
      {no_display, {"--no-display"}},
      {init, {"--init"}, true},
      {type, {"--type"}, true},
      {check, {"--check"}},
      {help, {"--help"}},
  }};
  Options o;
  std::vector<std::string> words;
  for (const platform::Argument& a : platform::read_arguments(argc, argv, grammar)) {
    if (a.kind == platform::Argument::Kind::word) {
      words.push_back(a.value);
      continue;
    }
    if (a.kind != platform::Argument::Kind::option)
      throw wrong_use("unknown option or missing value: " + a.written);
    const std::string& arg = a.value;
    switch (a.id) {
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
        o.charset = "utf-8";
        break;
      case charset:
        if (const auto named = bridge::charset_named(arg)) {
          o.charset = *named;
        } else {
          throw wrong_use("--charset is IBM437, UTF-8 or US-ASCII, not '" + bridge::visible_text(arg) + "'");
        }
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
      case type:
        try {
          o.type = bridge::drop_kind_named(arg);
        } catch (const bridge::DropFileError& e) {
          throw wrong_use(e.what());
        }
        break;
      case check:
        o.check = true;
        break;
      case help:
        o.help = true;
        return o;
    }
  }
  if (!words.empty()) o.drop_file = words[0];
  if (words.size() > 1) throw wrong_use("unexpected argument: " + words[1]);
  if (!o.init.empty()) {
    if (!o.drop_file.empty()) throw wrong_use("--init makes a home folder and starts no door");
    return o;
  }
  if (o.drop_file.empty()) {
    // A host of BBSDEV.DRP names it in the environment alone.
    const char* named = std::getenv(bridge::bbsdev_variable);
    if (named == nullptr || *named == '\0') throw wrong_use("which drop file?");
    if (*named != '/')
      throw wrong_use(std::string(bridge::bbsdev_variable) + " needs the drop file's absolute path, not '" +
                      bridge::visible_text(named) + "'");
    o.drop_file = named;
    if (!o.type) o.type = bridge::DropKind::bbsdev;
  }
  if (o.stdio && !o.connect.empty()) throw wrong_use("--stdio and --connect name two different lines");
  if (!o.connect.empty()) {
    const auto colon = o.connect.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == o.connect.size())
      throw wrong_use("--connect needs HOST:PORT, not '" + o.connect + "'");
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
// The door keeps `held_fd` open, so the node's lock lasts as long as the door does.
int run_door(const fs::path& home, const std::vector<std::string>& args, int held_fd) {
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
    if (::fcntl(held_fd, F_SETFD, 0) != 0) ::_exit(127);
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

// Who the door runs as, for the words of a refusal.
std::string door_user() {
  const uid_t uid = ::geteuid();
  if (const passwd* pw = ::getpwuid(uid)) return pw->pw_name;
  return "uid " + std::to_string(uid);
}

// The screens the door shows; it ends the visit at the first one that is missing.
constexpr const char* screens[] = {"OPENSCR.", "DICEY.HLP", "DICEY.INF"};
// The files the door writes in the home; those already there must stay writable.
constexpr const char* shared_files[] = {"PLAYERS.DAT", "hicard.scr", "DOORPCH.ERR", "DICEY.LOG"};
// What a visit would be, worked out before anything is touched; `problems` says why it
// would fail, in words that say what to do.
struct Plan {
  bridge::DropCaller caller;
  fs::path home;
  int node = 1;
  std::string node_name;
  bool node_exists = false;
  std::vector<std::string> screens_found;
  std::vector<std::string> problems;
  bool display = true;
  std::string charset;        // "ibm437", "utf-8" or "us-ascii"; empty: code page 437 as always
  bool home_given = false;    // by --home; else the current folder
  std::string settings_path;  // dicey.ini as the door finds it
  bool settings_found = false;
  bool settings_refused = false;
  door::DoorSettings settings;
};

// The descriptor a line inherited from the host names ("telnet:5", "fd:5"), if any.
std::optional<int> handed_over(const std::string& line) {
  for (const char* prefix : {"telnet:", "fd:"}) {
    if (line.starts_with(prefix)) return std::stoi(line.substr(std::strlen(prefix)));
  }
  return std::nullopt;
}

bool writable(const fs::path& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0;
}

// A comm handle the host passed: open here, and a connection.
void handle_problems(const Options& o, Plan& plan) {
  // Checked while nothing of this program's own is open, so that none stands in its place.
  if (const auto handle = handed_over(plan.caller.line)) {
    struct stat line {};
    const std::string named = o.drop_file + ": comm handle " + std::to_string(*handle);
    if (::fstat(*handle, &line) != 0)
      plan.problems.push_back(named +
                              " is not open in this process: the host must pass the caller's connection on "
                              "that descriptor (or give --stdio or --connect HOST:PORT)");
    else if (!S_ISSOCK(line.st_mode) && !::isatty(*handle))
      plan.problems.push_back(named +
                              " is open here but is no socket and no terminal, so it cannot be the caller's "
                              "connection");
  }
}

// The home's screens and shared files, as the door's user meets them.
void home_problems(const std::string& user, Plan& plan) {
  const std::string home = plan.home.string();
  struct stat st {};
  // A launch from wherever the host or the sysop happened to be: the fix is to name the
  // home, not to make a home of that folder.
  if (!plan.home_given) {
    bool any = false;
    for (const char* screen : screens) any = any || ::stat((plan.home / screen).c_str(), &st) == 0;
    if (!any) {
      plan.problems.push_back("no --home was given, and the current folder " + home +
                              " holds none of the door's screens: give --home DIR, the door's home folder "
                              "(dicey-launch --init DIR makes one)");
      return;
    }
  }
  // Whatever root makes in the home (the player file, hicard.scr, the log) would then
  // refuse every visit run as the home's owner.
  if (::geteuid() == 0 && ::stat(plan.home.c_str(), &st) == 0 && st.st_uid != 0) {
    const passwd* pw = ::getpwuid(st.st_uid);
    const std::string owner = pw ? pw->pw_name : "uid " + std::to_string(st.st_uid);
    plan.problems.push_back(
        home + " belongs to " + owner +
        ", and files a visit run as root made there would refuse every later visit run as " + owner +
        ": run dicey-launch as " + owner + " (sudo -u " + owner + ", or User=" + owner +
        " in the service unit)");
    return;
  }
  std::vector<std::string> missing;
  for (const char* screen : screens) {
    const fs::path file = plan.home / screen;
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      missing.push_back(screen);
      continue;
    }
    plan.screens_found.push_back(screen);
    // The door would stop at it with a failure on the caller's screen.
    if (::faccessat(AT_FDCWD, file.c_str(), R_OK, AT_EACCESS) != 0)
      plan.problems.push_back(file.string() + " cannot be read by " + user + ": it needs owner " + user +
                              " or mode 0644 (chown " + user + " " + file.string() + "; chmod u+r " +
                              file.string() + ")");
  }
  if (!missing.empty()) {
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
    plan.problems.push_back(home + " lacks the screens " + names + ": run dicey-launch --init " + home +
                            " as " + user + " (it copies the missing ones and keeps yours)");
  }
  if (::faccessat(AT_FDCWD, plan.home.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    plan.problems.push_back(home + " is not writable by " + user +
                            ", who runs the door and keeps the player file there: it needs owner " + user +
                            " and mode 0700 or wider (chown " + user + " " + home + "; chmod u+rwx " + home +
                            ")");
  }
  for (const char* name : shared_files) {
    const fs::path file = plan.home / name;
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      plan.problems.push_back(file.string() +
                              " is no plain file: the door keeps a file of its own there; move it away");
    else if (::lstat(file.c_str(), &st) == 0 && !writable(file))
      plan.problems.push_back(file.string() + " cannot be read and written by " + user + ": it needs owner " +
                              user + " and mode 0600 or wider (chown " + user + " " + file.string() +
                              "; chmod u+rw " + file.string() + ")");
  }
}

// dicey.ini, read as the door would read it: a bad one would stop the door at start.
void settings_problems(Plan& plan) {
  plan.settings_path = platform::FileSystem(plan.home.string()).resolve(door::settings_file);
  struct stat st {};
  plan.settings_found = ::stat(plan.settings_path.c_str(), &st) == 0;
  auto loaded = door::load_door_settings(plan.settings_path);
  if (const std::string* fault = std::get_if<std::string>(&loaded)) {
    plan.problems.push_back(*fault);
    plan.settings_refused = true;
  } else {
    plan.settings = std::get<door::DoorSettings>(loaded);
  }
}

void port_problems(const std::string& user, Plan& plan) {
  struct stat st {};
  // A serial caller's port: the door would fail at it with nobody to see the report.
  if (plan.caller.line.starts_with('/')) {
    const std::string& port = plan.caller.line;
    if (::stat(port.c_str(), &st) != 0) {
      plan.problems.push_back("the caller's port " + port + " cannot be reached: " + std::strerror(errno) +
                              " (the drop file's COMn is /dev/ttyS<n-1> here)");
    } else if (!S_ISCHR(st.st_mode)) {
      plan.problems.push_back("the caller's port " + port + " is no serial device");
    } else if (!writable(port)) {
      plan.problems.push_back("the caller's port " + port + " cannot be opened by " + user +
                              ": it needs read and write for " + user + " (often: adduser " + user +
                              " dialout)");
    }
  }

  if (std::string problem = bridge::rate_problem(plan.caller); !problem.empty())
    plan.problems.push_back(std::move(problem));
}

// The node's folder and its files: never a link, never in use.
void node_problems(const std::string& user, Plan& plan) {
  struct stat st {};
  const fs::path node_dir = plan.home / plan.node_name;
  if (::lstat(node_dir.c_str(), &st) == 0) {
    plan.node_exists = true;
    if (S_ISLNK(st.st_mode)) {
      plan.problems.push_back(node_dir.string() +
                              " is a symbolic link, and the launcher follows none there: remove it, and the "
                              "launcher makes the node's folder itself");
    } else if (!S_ISDIR(st.st_mode)) {
      plan.problems.push_back(node_dir.string() + " is no folder: remove it, and the launcher makes one");
    } else if (st.st_uid != ::geteuid()) {
      plan.problems.push_back(node_dir.string() + " belongs to another user: it needs owner " + user +
                              " (chown " + user + " " + node_dir.string() + ")");
    } else if (bridge::node_in_use(node_dir)) {
      plan.problems.push_back(bridge::node_in_use_message(plan.node, node_dir));
    } else {
      std::vector<const char*> names(std::begin(bridge::node_files), std::end(bridge::node_files));
      names.push_back(bridge::node_lock);
      for (const char* name : names) {
        const fs::path file = node_dir / name;
        if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
          plan.problems.push_back(file.string() +
                                  " is a symbolic link, and the launcher follows none there: remove it");
      }
    }
  }
}

Plan make_plan(const Options& o) {
  Plan plan;
  std::error_code ec;
  plan.home = fs::absolute(o.home.empty() ? fs::current_path(ec) : fs::path(o.home), ec).lexically_normal();
  plan.home_given = !o.home.empty();
  struct stat st {};
  const bool found = ::stat(plan.home.c_str(), &st) == 0;
  const int error = errno;  // the user's name is looked up below
  if (!found && error != ENOENT && error != ENOTDIR)
    throw std::runtime_error("cannot reach the home folder " + plan.home.string() + ": " +
                             std::strerror(error) + " (" + door_user() +
                             ", who runs the door, needs to enter it)");
  if (found && !S_ISDIR(st.st_mode))
    throw std::runtime_error(plan.home.string() +
                             " is a file, not a folder: give --home the door's home folder (" +
                             "make one with dicey-launch --init DIR)");
  if (!found)
    throw std::runtime_error("no home folder " + plan.home.string() + " (make one with dicey-launch --init " +
                             plan.home.string() + ")");

  plan.caller = bridge::read_drop_file(o.drop_file, o.type);
  if (o.stdio) plan.caller.line = "stdio";
  if (!o.connect.empty()) plan.caller.line = "connect:" + o.connect;
  if (plan.caller.line.empty())
    throw std::runtime_error(o.drop_file +
                             " line 2: a negative comm handle names no line; the host keeps the caller "
                             "itself: give --stdio or --connect HOST:PORT");
  handle_problems(o, plan);
  plan.node = o.node != 0 ? o.node : plan.caller.node > 0 ? plan.caller.node : 1;
  // The sysop's option outweighs the host's wish.
  plan.display = o.display.value_or(plan.caller.display.value_or(true));
  plan.charset = o.charset.empty() ? plan.caller.charset : o.charset;
  plan.node_name = "node" + std::to_string(plan.node);

  const std::string user = door_user();
  home_problems(user, plan);
  settings_problems(plan);
  port_problems(user, plan);
  node_problems(user, plan);
  return plan;
}

int check(const Plan& plan) {
  const bridge::DropCaller& c = plan.caller;
  // The names are in code page 437, which the sysop's terminal may take for controls.
  std::cout << "caller:  " << platform::cp437_to_utf8(c.full_name) << " (first name "
            << platform::cp437_to_utf8(c.first_name) << "), " << (c.ansi ? "ANSI colour" : "no colour")
            << (plan.charset == "utf-8"      ? ", UTF-8"
                : plan.charset == "us-ascii" ? ", US-ASCII"
                                             : "")
            << "\n"
            << (c.columns > 0 ? "screen:  " + std::to_string(c.columns) + "x" + std::to_string(c.rows) + "\n"
                              : "")
            << (c.user_key.empty() ? "" : "key:     " + c.user_key + "\n")
            << "time:    " << std::clamp(c.minutes_left, 0, 1440) << " minute(s)"
            << (c.deadline ? ", ends by " + bridge::utc_text(*c.deadline) : "") << "\n"
            << "line:    " << c.line << (c.speed.empty() ? "" : ", " + c.speed + " bps")
            << (bridge::locked_rate(c).empty() ? "" : ", port locked at " + bridge::locked_rate(c)) << "\n"
            << "node:    " << plan.node << " in " << (plan.home / plan.node_name).string()
            << (plan.node_exists ? "" : " (made for the visit, removed after it)") << "\n"
            << "display: " << (plan.display ? "on" : "off") << "\n"
            << "screens:";
  for (const std::string& screen : plan.screens_found) std::cout << " " << screen;
  std::cout << (plan.screens_found.empty() ? " none\n" : "\n");
  std::cout << "settings: "
            << (plan.settings_found ? plan.settings_path
                                    : "the defaults (no " + std::string(door::settings_file) + ")")
            << (plan.settings_refused ? ", refused (below)" : "") << "\n";
  const std::string summary = plan.settings_refused ? "" : door::settings_summary(plan.settings);
  for (std::size_t at = 0; at < summary.size();) {
    const std::size_t end = summary.find('\n', at);
    std::cout << "  " << summary.substr(at, end - at + 1);
    at = end + 1;
  }
  for (const std::string& problem : plan.problems) std::cerr << "dicey-launch: " << problem << "\n";
  if (!plan.problems.empty()) return 1;
  std::cout << "A visit would start.\n";
  return 0;
}

// A failure in the words main() gives it.
std::string reason(const std::exception& e) {
  if (const auto* fe = dynamic_cast<const fs::filesystem_error*>(&e))
    return fe->path1().string() + ": " + fe->code().message();
  return e.what();
}

// A refused launch: each reason a line in the home's log, and the caller one word.
// A stray folder the launcher was merely started in is no home, and keeps no log.
void refuse(const fs::path& home, bool home_given, const bridge::DropCaller& caller, int node,
            const std::vector<std::string>& problems) {
  bool a_home = home_given;
  std::error_code unreadable;
  for (const char* screen : screens) a_home = a_home || fs::exists(home / screen, unreadable);
  // The name in code page 437, as the door's own lines in the log keep it.
  const std::string who = caller.full_name.empty() ? "" : " for " + caller.full_name;
  for (const std::string& problem : a_home ? problems : std::vector<std::string>{}) {
    const std::string kept_out = bridge::log_refusal(
        home, "no door started on node " + std::to_string(node) + who + ": " + problem, std::time(nullptr));
    if (!kept_out.empty()) {
      std::cerr << "dicey-launch: the refusal is not in the log: " << kept_out << "\n";
      break;
    }
  }
  bridge::tell_caller(caller.line);
}

// A launch that fails before its plan is made: the caller is told where the line is
// known, and the log hears where the home is there.
void refuse_unplanned(const Options& o, const std::string& problem) {
  bridge::DropCaller caller;
  try {
    caller = bridge::read_drop_file(o.drop_file, o.type);
  } catch (const std::exception&) {
    // The line may still come from the options.
  }
  if (o.stdio) caller.line = "stdio";
  if (!o.connect.empty()) caller.line = "connect:" + o.connect;
  std::error_code ec;
  const fs::path home = fs::absolute(o.home.empty() ? fs::current_path(ec) : fs::path(o.home), ec);
  refuse(home.lexically_normal(), !o.home.empty(), caller,
         o.node != 0       ? o.node
         : caller.node > 0 ? caller.node
                           : 1,
         {problem});
}

int launch(const Options& o) {
  Plan plan;
  try {
    plan = make_plan(o);
  } catch (const std::exception& e) {
    if (!o.check) refuse_unplanned(o, reason(e));
    throw;
  }
  if (o.check) {
    // The port the host opened for the caller is tried once; the door's own try would
    // meet the same end.
    if (!o.connect.empty()) {
      try {
        platform::connect_line(o.connect, {}, std::chrono::seconds(5));
      } catch (const std::exception& e) {
        plan.problems.push_back("the door could not reach the caller: " + std::string(e.what()) +
                                " (is the host listening there?)");
      }
    }
    return check(plan);
  }
  if (!plan.problems.empty()) {
    for (const std::string& problem : plan.problems) std::cerr << "dicey-launch: " << problem << "\n";
    std::cerr << "dicey-launch: no door started; dicey-launch --check shows what a visit would be\n";
    refuse(plan.home, plan.home_given, plan.caller, plan.node, plan.problems);
    return 1;
  }

  std::optional<bridge::NodeFolder> node;
  try {
    node.emplace(plan.home, plan.node_name, plan.node);
    // The door's line opens at the locked rate, and its status row shows the caller's.
    bridge::write_door_files(plan.caller, node->fd(), {plan.node_name + "/PCBOARD.SYS", "PLAYERS.DAT"},
                             plan.display, bridge::LockedRate::in_environment);
  } catch (const std::exception& e) {
    // A node taken between the check and now, or a folder the door cannot have.
    node.reset();
    refuse(plan.home, plan.home_given, plan.caller, plan.node, {reason(e)});
    throw;
  }
  const std::string locked = bridge::locked_rate(plan.caller);
  if (locked.empty()) {
    ::unsetenv(bridge::locked_rate_variable);
  } else {
    ::setenv(bridge::locked_rate_variable, locked.c_str(), 1);
  }
  if (plan.caller.local()) {
    ::unsetenv("DICEY_COM1");
  } else {
    ::setenv("DICEY_COM1", plan.caller.line.c_str(), 1);
  }
  // The door opens the line at PCBOARD.DAT's speed, which the record asks for.
  ::setenv("PCB", bridge::fixed_speed_option, 1);
  // Code page 437 is the door's own; a BBSDEV.DRP that asks for it is heeded whatever
  // the host's environment says.
  if (plan.charset == "utf-8" || plan.charset == "us-ascii") {
    ::setenv("DICEY_CHARSET", plan.charset.c_str(), 1);
  } else if (plan.charset == "ibm437") {
    ::unsetenv("DICEY_CHARSET");
  }
  // The door counts its time to the second from the host's deadline.
  if (plan.caller.deadline) {
    ::setenv(bridge::deadline_variable, std::to_string(*plan.caller.deadline).c_str(), 1);
  } else {
    ::unsetenv(bridge::deadline_variable);
  }
  // The host's word on the caller's screen comes before what the line could tell.
  if (plan.caller.columns > 0) {
    const std::string size = std::to_string(plan.caller.columns) + "x" + std::to_string(plan.caller.rows);
    ::setenv(platform::screen_variable, size.c_str(), 1);
  } else {
    ::unsetenv(platform::screen_variable);
  }
  // The host's stable key finds the caller's wallet whatever their alias is now; a key
  // from the host's own environment is none the drop file gave.
  if (!plan.caller.user_key.empty()) {
    ::setenv(platform::user_key_variable, plan.caller.user_key.c_str(), 1);
  } else {
    ::unsetenv(platform::user_key_variable);
  }
  ::setenv("DICEY_CONSOLE", (node->path() / platform::console::socket_file_name).c_str(), 0);

  const fs::path door = own_folder() / "dicey";
  return run_door(plan.home, {door.string(), (node->path() / "DOOR.CFG").string(), "/NETWORK"},
                  node->lock_fd());
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered = platform::answer_standard_option(argc, argv, "dicey-launch", usage_text))
    return *answered;
  try {
    const Options o = parse(argc, argv);
    if (o.help) return platform::answer(usage_text);
    if (!o.init.empty()) return make_home(fs::absolute(o.init));
    return launch(o);
  } catch (const platform::Refusal& refusal) {
    return platform::told(refusal);
  } catch (const std::exception& e) {
    return platform::told({1, "dicey-launch: " + reason(e) + "\n"});
  }
}
