// Every command as a sysop first meets it: --help, -h and --version, given alone, answer
// on the standard output with status 0 and leave the folder they ran in as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "support/temp_dir.h"

namespace {

struct Command {
  const char* name;
  const char* path;
};

void PrintTo(const Command& c, std::ostream* os) {
  *os << c.name;
}

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `path option` in `cwd`, which is also its HOME; what it says goes elsewhere.
Outcome run_in(const std::string& cwd, const fakes::TempDir& scratch, const char* path, const char* option) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::setenv("HOME", cwd.c_str(), 1);
    ::dup2(::open("/dev/null", O_RDONLY), 0);
    ::dup2(::open(scratch.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    ::dup2(::open(scratch.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    ::execl(path, path, option, static_cast<char*>(nullptr));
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

class StandardOptions : public testing::TestWithParam<Command> {};

TEST_P(StandardOptions, AnswerWithStatusZeroAndWriteNoFile) {
  const Command& c = GetParam();
  const fakes::TempDir cwd;
  const fakes::TempDir scratch;
  for (const char* option : {"--help", "-h", "--version"}) {
    const Outcome outcome = run_in(cwd.path(), scratch, c.path, option);
    EXPECT_EQ(outcome.status, 0) << option << "\n" << outcome.err;
    EXPECT_EQ(outcome.err, "") << option;
    if (std::string(option) == "--version") {
      EXPECT_EQ(outcome.out, std::string(c.name) + " (DICEY) " DICEY_VERSION "\n");
    } else {
      EXPECT_EQ(outcome.out.rfind(std::string("usage: ") + c.name + " ", 0), 0u) << option << "\n"
                                                                                 << outcome.out;
      EXPECT_NE(outcome.out.find("--version"), std::string::npos) << option << "\n" << outcome.out;
    }
    EXPECT_TRUE(std::filesystem::is_empty(cwd.path())) << option;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, StandardOptions,
    testing::Values(Command{"dicey", DICEY_PATH}, Command{"dicey-launch", DICEY_LAUNCH_PATH},
                    Command{"pcbsetup", PCBSETUP_PATH}, Command{"dicey-players", DICEY_PLAYERS_PATH},
                    Command{"dicey-league", DICEY_LEAGUE_PATH}, Command{"dicey-console", DICEY_CONSOLE_TOOL},
                    Command{"dicey-stats", DICEY_STATS_PATH}));

}  // namespace
