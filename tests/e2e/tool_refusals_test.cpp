// Every tool turns a wrong command line away in its own words and with its own exit
// status, and makes no file while doing so: an unknown option, a missing value, a bad
// value, a word too many. The mid-line --help answers of each tool are here as well.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace {

struct Case {
  const char* tool;
  const char* path;
  std::vector<std::string> args;
  int status;
  // "{usage}" stands for what the tool prints for --help alone.
  std::string out;
  std::string err;
  std::vector<std::pair<std::string, std::string>> env = {};
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.tool;
  for (const std::string& arg : c.args) *os << " '" << arg << "'";
}

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

Outcome run(const std::string& cwd, const fakes::TempDir& scratch, const char* path,
            const std::vector<std::string>& args,
            const std::vector<std::pair<std::string, std::string>>& env) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::setenv("HOME", cwd.c_str(), 1);
    ::unsetenv("BBSDEV_DRP");
    ::unsetenv("POSIXLY_CORRECT");
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    ::dup2(::open("/dev/null", O_RDONLY), 0);
    ::dup2(::open(scratch.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    ::dup2(::open(scratch.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    std::vector<char*> argv{const_cast<char*>(path)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(path, argv.data());
    ::_exit(127);
  }
  Outcome outcome;
  int wstatus = 0;
  EXPECT_EQ(::waitpid(pid, &wstatus, 0), pid);
  if (WIFEXITED(wstatus)) outcome.status = WEXITSTATUS(wstatus);
  outcome.out = scratch.read("out");
  outcome.err = scratch.read("err");
  return outcome;
}

std::string with_usage(std::string text, const std::string& usage) {
  for (std::size_t at = text.find("{usage}"); at != std::string::npos; at = text.find("{usage}", at)) {
    text.replace(at, 7, usage);
    at += usage.size();
  }
  return text;
}

class ToolRefusals : public testing::TestWithParam<Case> {};

TEST_P(ToolRefusals, SayTheirOwnWordsWithTheirOwnStatusAndMakeNoFile) {
  const Case& c = GetParam();
  const fakes::TempDir cwd;
  const fakes::TempDir scratch;
  const std::string usage = run(cwd.path(), scratch, c.path, {"--help"}, {}).out;
  ASSERT_EQ(usage.rfind(std::string("usage: ") + c.tool, 0), 0u) << usage;

  const Outcome outcome = run(cwd.path(), scratch, c.path, c.args, c.env);
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(outcome.out, with_usage(c.out, usage));
  EXPECT_EQ(outcome.err, with_usage(c.err, usage));
  EXPECT_TRUE(std::filesystem::is_empty(cwd.path()));
}

std::string launch_refusal(const std::string& why) {
  return "dicey-launch: " + why + "\nTry 'dicey-launch --help'.\n";
}

std::string pcbsetup_refusal(const std::string& why) {
  return "pcbsetup: " + why + "\nTry 'pcbsetup --help'.\n";
}

Case launch(std::vector<std::string> args, const std::string& why,
            std::vector<std::pair<std::string, std::string>> env = {}) {
  return {"dicey-launch", DICEY_LAUNCH_PATH, std::move(args), 2, "", launch_refusal(why), std::move(env)};
}

Case pcbsetup(std::vector<std::string> args, const std::string& why) {
  return {"pcbsetup", PCBSETUP_PATH, std::move(args), 2, "", pcbsetup_refusal(why)};
}

INSTANTIATE_TEST_SUITE_P(
    Launcher, ToolRefusals,
    testing::Values(
        launch({"--bogus"}, "unknown option or missing value: --bogus"),
        launch({"--home"}, "unknown option or missing value: --home"),
        launch({"--node"}, "unknown option or missing value: --node"),
        launch({"--stdio=yes"}, "unknown option or missing value: --stdio=yes"),
        // Two options begin so.
        launch({"--no", "x"}, "unknown option or missing value: --no"),
        launch({"-x"}, "unknown option or missing value: -x"),
        launch({"-h", "x"}, "unknown option or missing value: -h"),
        // Several letters after one dash are named as written, not by the argument before.
        launch({"--check", "-xy"}, "unknown option or missing value: -xy"),
        launch({"--version", "x"}, "unknown option or missing value: --version"),
        // A shortened name is the option, and a word may come before an option.
        launch({"--chec", "--bogus"}, "unknown option or missing value: --bogus"),
        launch({"f", "--bogus"}, "unknown option or missing value: --bogus"),
        // Every option is read before the words are counted.
        launch({"a", "b", "--node", "0"}, "--node needs a whole number from 1 to 9999, not '0'"),
        launch({"--node", "0"}, "--node needs a whole number from 1 to 9999, not '0'"),
        launch({"--node=12345"}, "--node needs a whole number from 1 to 9999, not '12345'"),
        launch({"--charset", "latin1"}, "--charset is IBM437, UTF-8 or US-ASCII, not 'latin1'"),
        launch({"--type", "foo"}, "--type is door32, doorsys, dorinfo or bbsdev, not 'foo'"),
        launch({"--connect", "nocolon", "f"}, "--connect needs HOST:PORT, not 'nocolon'"),
        launch({"--stdio", "--connect", "h:1", "f"}, "--stdio and --connect name two different lines"),
        launch({"a", "b"}, "unexpected argument: b"), launch({"--", "a", "b"}, "unexpected argument: b"),
        launch({"--init", "d", "f"}, "--init makes a home folder and starts no door"),
        launch({}, "which drop file?"), launch({"--stdio"}, "which drop file?", {{"BBSDEV_DRP", ""}}),
        launch({}, "BBSDEV_DRP needs the drop file's absolute path, not 'rel.drp'",
               {{"BBSDEV_DRP", "rel.drp"}}),
        Case{"dicey-launch", DICEY_LAUNCH_PATH, {"--node", "3", "--help", "--bogus"}, 0, "{usage}", ""},
        Case{"dicey-launch", DICEY_LAUNCH_PATH, {"--he", "x"}, 0, "{usage}", ""},
        Case{"dicey-launch", DICEY_LAUNCH_PATH, {"a", "b", "--help"}, 0, "{usage}", ""}));

INSTANTIATE_TEST_SUITE_P(
    PcbSetup, ToolRefusals,
    testing::Values(
        pcbsetup({"--bogus"}, "unknown option or missing value: --bogus"),
        pcbsetup({"--minutes"}, "unknown option or missing value: --minutes"),
        pcbsetup({"--ansi=1"}, "unknown option or missing value: --ansi=1"),
        pcbsetup({"--fi"}, "unknown option or missing value: --fi"),
        pcbsetup({"-h", "x"}, "unknown option or missing value: -h"),
        pcbsetup({"-xy"}, "unknown option or missing value: -xy"),
        pcbsetup({"--min", "5", "--bogus"}, "unknown option or missing value: --bogus"),
        pcbsetup({"--minutes", "1441"}, "--minutes needs a whole number from 0 to 1440, not '1441'"),
        pcbsetup({"--extra=x"}, "--extra needs a whole number from -1440 to 1440, not 'x'"),
        pcbsetup({"--port", "COM3"}, "--port is COM1, COM2 or NONE"),
        pcbsetup({"--speed", "fast"}, "--speed is 'local' or a number of bps"),
        pcbsetup({"--dte-speed", "x"}, "--dte-speed is a number of bps"),
        pcbsetup({"--name", "ABCDEFGHIJKLMNOPQRSTUVWXYZAB"}, "--name holds at most 27 characters"),
        pcbsetup({"--first", "ABCDEFGHIJKLMNOP"}, "--first holds at most 15 characters"),
        pcbsetup({"--accounts="}, "--accounts needs a file name"),
        pcbsetup({"--type", "zz"}, "--type is door32, doorsys, dorinfo or bbsdev, not 'zz'"),
        pcbsetup({"--type", "door32"}, "--type tells how to read the drop file of --from"),
        pcbsetup(
            {"--from", "f", "--name", "X"},
            "--from takes the caller from the drop file; only --type, --dir, --accounts and --display or "
            "--no-display go with it"),
        pcbsetup({"extra"}, "unexpected argument: extra"),
        pcbsetup({"--minutes=5", "x", "y"}, "unexpected argument: x"),
        pcbsetup({"extra", "--bogus"}, "unknown option or missing value: --bogus"),
        Case{"pcbsetup", PCBSETUP_PATH, {"extra", "--help"}, 0, "{usage}", ""},
        Case{"pcbsetup", PCBSETUP_PATH, {"--dir", "x", "--help"}, 0, "{usage}", ""}));

Case players(std::vector<std::string> args, const std::string& why) {
  return {"dicey-players", DICEY_PLAYERS_PATH, std::move(args), 2, "", "dicey-players: " + why + "\n{usage}"};
}

Case players_refused(std::vector<std::string> args, const std::string& why) {
  return {"dicey-players", DICEY_PLAYERS_PATH, std::move(args), 1, "", "dicey-players: " + why + "\n"};
}

INSTANTIATE_TEST_SUITE_P(
    Players, ToolRefusals,
    testing::Values(
        players({"--bogus", "list"}, "unknown option --bogus"),
        players({"--home=x", "list"}, "unknown option --home=x"),
        players({"--", "list"}, "unknown option --"), players({"--home"}, "--home needs a value"),
        players({"--wait", "x", "list"}, "--wait takes seconds from 0 to 86400"),
        players({"--wait", "90000", "list"}, "--wait takes seconds from 0 to 86400"),
        players({"--home", "a", "--file", "b", "list"}, "give --home or --file, not both"),
        players({}, "no command"), players({"--dry-run"}, "no command"),
        players({"-x"}, "unknown command \"-x\""), players({"frob"}, "unknown command \"frob\""),
        players({"list", "--bogus"}, "list takes only --json"), players({"show"}, "show takes 1 argument(s)"),
        players({"--dry-run", "list"}, "--dry-run is for remove, purge and season, not list"),
        players({"purge", "--before"}, "purge takes --before MM-DD-YYYY"),
        players({"season"}, "season takes --archive DIR"),
        players_refused({"set", "A B", "x"},
                        "AMOUNT must be a number of dollars from 0 to 3.402823E+38, not \"x\"; "
                        "nothing changed"),
        players_refused({"give", "A B", "1e99"},
                        "AMOUNT must be a number of dollars from 0 to 3.402823E+38, with - to take "
                        "it, not \"1e99\"; nothing changed"),
        players_refused({"purge", "--before", "13-45-2020"},
                        "the date must be a day as MM-DD-YYYY, not \"13-45-2020\"; nothing changed"),
        players_refused({"show", ""}, "a player's name is needed, e.g. \"JOHN DOE\"; nothing changed"),
        Case{"dicey-players", DICEY_PLAYERS_PATH, {"--home", "x", "--help"}, 0, "{usage}", ""}));

constexpr const char* league_usage = "usage: dicey-league [--home DIR] send | toss | show [--json] | check\n";

Case league(std::vector<std::string> args, int status = 2) {
  return {"dicey-league", DICEY_LEAGUE_PATH, std::move(args), status, "", league_usage};
}

INSTANTIATE_TEST_SUITE_P(League, ToolRefusals,
                         testing::Values(league({"--bogus"}), league({"--home"}),
                                         league({"show", "--json", "--home"}), league({"frob"}),
                                         league({"--json", "show"}), league({"send", "--json"}),
                                         league({"show", "show"}), league({}),
                                         // Among other words, --help is the short usage, said on
                                         // the error stream.
                                         league({"--home", "x", "--help"}, 0), league({"-h", "send"}, 0),
                                         Case{"dicey-league",
                                              DICEY_LEAGUE_PATH,
                                              {"--home", "none", "show"},
                                              1,
                                              "",
                                              "dicey-league: none: No such file or directory\n"}));

Case stats(std::vector<std::string> args, std::string err, int status = 2, std::string out = "") {
  return {"dicey-stats", DICEY_STATS_PATH, std::move(args), status, std::move(out), std::move(err)};
}

INSTANTIATE_TEST_SUITE_P(
    Stats, ToolRefusals,
    testing::Values(
        stats({"--home"}, "dicey-stats: --home needs a folder\n{usage}"), stats({"--bogus"}, "{usage}"),
        stats({"frob"}, "{usage}"), stats({"verify", "1", "2"}, "{usage}"),
        stats({"verify", "x"}, "dicey-stats: a visit is its number in DICEY.DB, not x\n"),
        stats({"--home", "none"},
              "dicey-stats: none/DICEY.DB: cannot open none/DICEY.DB: unable to open database file\n"),
        stats({"--csv", "--home", "none", "verify", "3"},
              "dicey-stats: none/DICEY.DB: cannot open none/DICEY.DB: unable to open database file\n"),
        stats({"--home", "x", "--help"}, "", 0, "{usage}"), stats({"--json", "-h"}, "", 0, "{usage}")));

constexpr const char* console_usage =
    "usage: dicey-console SOCKET|NODE|HOME\n       dicey-console --list [HOME]\n";

Case console(std::vector<std::string> args, std::string err = console_usage, int status = 2) {
  return {"dicey-console", DICEY_CONSOLE_TOOL, std::move(args), status, "", std::move(err)};
}

INSTANTIATE_TEST_SUITE_P(
    Console, ToolRefusals,
    testing::Values(
        console({"--bogus"}), console({}), console({""}), console({"a", "b"}), console({"-x"}),
        console({"--help", "x"}), console({"--list", "a", "b"}), console({"x", "--list"}),
        console({"none"}, "dicey-console: the console needs a terminal\n", 1),
        console({"--list"}, "dicey-console: no node under . has a live console\n", 1),
        console({"."}, "dicey-console: no node under . has a live console\n", 1),
        console({"--list", "none"}, "dicey-console: cannot read none: No such file or directory\n", 1),
        console({"--list", "--x"}, "dicey-console: cannot read --x: No such file or directory\n", 1)));

}  // namespace
