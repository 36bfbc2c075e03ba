// dicey-league: the High Rollers League between BBSes, over the FTN mailer the BBS
// already runs. `send` queues this BBS's score file for the hub, `toss` takes the
// league's files from the secure inbound, `show` prints the standings held, `check`
// looks the league over.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <string>
#include <variant>

#include "platform/files/disk.h"
#include "platform/os/options.h"
#include "platform/os/refusal.h"
#include "platform/os/standard_options.h"
#include "tools/league/league_check.h"
#include "tools/league/league_commands.h"
#include "tools/league/run_lock.h"

namespace {

constexpr const char* usage_text = "usage: dicey-league [--home DIR] send | toss | show [--json] | check\n";
constexpr const char* help_text =
    "usage: dicey-league [--home DIR] send | toss | show [--json] | check\n"
    "The High Rollers League between BBSes, over the FTN mailer the BBS already runs.\n"
    "\n"
    "  send         queue this BBS's score file for the league's hub\n"
    "  toss         take the league's files from the mailer's secure inbound\n"
    "  show         print the standings held; --json: as a JSON array\n"
    "  check        check this BBS's league end to end and report every problem\n"
    "  --home DIR   the door's home folder, with league.cfg (default: the current folder)\n"
    "  --help, -h   show this text\n"
    "  --version    show the version\n";

// A wrong command line: the usage alone, as a shell's own tools give it.
platform::Refusal wrong_use() {
  return {2, usage_text};
}

struct Command {
  bool help = false;
  std::string home = ".";
  std::string name;  // send, toss, show or check
  bool json = false;
};

Command parse(int argc, char** argv) {
  enum Opt { home = 1, json, help };
  const platform::OptionGrammar grammar{{
                                            {home, {"--home"}, true},
                                            {json, {"--json"}},
                                            {help, {"--help", "-h"}},
                                        },
                                        platform::OptionStyle::anywhere};
  Command c;
  for (const platform::Argument& a : platform::read_arguments(argc, argv, grammar)) {
    if (a.kind == platform::Argument::Kind::word) {
      if (!c.name.empty() ||
          (a.value != "send" && a.value != "toss" && a.value != "show" && a.value != "check"))
        throw wrong_use();
      c.name = a.value;
    } else if (a.kind != platform::Argument::Kind::option) {
      throw wrong_use();
    } else if (a.id == home) {
      c.home = a.value;
    } else if (a.id == json) {
      // Only where it belongs: after show.
      if (c.name != "show") throw wrong_use();
      c.json = true;
    } else {
      c.help = true;
      return c;
    }
  }
  if (c.name.empty()) throw wrong_use();
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered = platform::answer_standard_option(argc, argv, "dicey-league", help_text))
    return *answered;
  Command parsed;
  try {
    parsed = parse(argc, argv);
  } catch (const platform::Refusal& refusal) {
    return platform::told(refusal);
  }
  // Among other words, --help is answered with the usage alone, on the error stream.
  if (parsed.help) return platform::told({0, usage_text});
  const std::string& home_dir = parsed.home;
  const std::string& command = parsed.name;
  const bool json = parsed.json;
  // The one disk every file of the run goes through.
  const platform::Disk& disk = platform::real_disk();
  if (command == "check") {
    std::string report;
    const int status = league::check_league(home_dir, disk, std::time(nullptr), report);
    std::fputs(report.c_str(), stdout);
    return status;
  }

  std::variant<league::LeagueHome, league::HomeFault> opened = league::open_league_home(home_dir, disk);
  if (const league::HomeFault* fault = std::get_if<league::HomeFault>(&opened)) {
    league::LeagueLog log(disk, fault->log_home);
    log.refuse(fault->what, std::time(nullptr));
    return 1;
  }
  const league::LeagueHome& home = std::get<league::LeagueHome>(opened);
  league::LeagueLog log(disk, home.home);
  try {
    if (command == "show") return league::show_standings(home, json);
    // Long enough for a hub's run over every member, even on a slow disk.
    const league::RunLock lock(home, platform::LockWait{std::chrono::minutes(10)});
    // The clock read once the lock is ours: the run stands at this time.
    const std::time_t now = std::time(nullptr);
    const int status =
        command == "send" ? league::send_scores(home, log, now) : league::toss_inbound(home, log, now);
    std::printf("%s\n", log.summary(command, home.inbound).c_str());
    return status;
  } catch (const std::exception& e) {
    log.refuse(command + " failed: " + e.what(), std::time(nullptr));
    std::printf("%s\n", log.summary(command, home.inbound).c_str());
    return 1;
  }
}
