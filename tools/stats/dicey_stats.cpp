// dicey-stats: the sysop's view of DICEY.DB. Without a command it reports the figures;
// "verify" throws every sealed hand again from its secret and names each throw the
// database keeps otherwise.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "history/database.h"
#include "history/report.h"
#include "history/verify.h"
#include "platform/os/options.h"
#include "platform/os/refusal.h"
#include "platform/os/standard_options.h"
#include "tools/stats/report_format.h"

namespace {

constexpr int exit_matched = 0;
constexpr int exit_mismatch = 1;
// Covers more than a wrong command line: run also uses it when the database throws, which leaves 1
// to mean a verification that did not pass.
constexpr int exit_usage = 2;

const char* const usage =
    "usage: dicey-stats [--home DIR] [--json | --csv]\n"
    "       dicey-stats [--home DIR] verify [VISIT]\n"
    "  without a command: the top shooters, the longest hands, and the money by bet kind\n"
    "           with the house's take beside what the table's die predicts, overall and per day\n"
    "  verify   throws every sealed hand of VISIT (of every visit without one) again from its\n"
    "           secret; exits 0 when all match, 1 naming each throw that does not\n"
    "  --home   the door's home, where DICEY.DB is (the current directory by default)\n"
    "  --help, -h   show this text\n"
    "  --version    show the version\n";

struct Options {
  bool help = false;
  std::string home = ".";
  // Holds text, json or csv; run compares it with the last two and prints the plain report
  // otherwise.
  std::string format = "text";
  // Kept in the order typed, so words[0] is the command and words[1] the visit; no words at all
  // asks for the report.
  std::vector<std::string> words;
};

// Options anywhere among the words; anything else is a word, which the command judges.
Options parse(int argc, char** argv) {
  enum Opt { home = 1, json, csv, help };
  const platform::OptionGrammar grammar{{
                                            {home, {"--home"}, true},
                                            {json, {"--json"}},
                                            {csv, {"--csv"}},
                                            {help, {"--help", "-h"}},
                                        },
                                        platform::OptionStyle::anywhere,
                                        /*unknown_are_words=*/true};
  Options o;
  for (const platform::Argument& a : platform::read_arguments(argc, argv, grammar)) {
    // Only --home takes a value in the grammar, so the message can name it outright.
    if (a.kind == platform::Argument::Kind::missing_value)
      throw platform::Refusal{exit_usage, std::string("dicey-stats: --home needs a folder\n") + usage};
    if (a.kind == platform::Argument::Kind::word) {
      // An option the grammar does not know lands here too, so a mistyped --jsn is refused by run
      // as an unknown command.
      o.words.push_back(a.value);
    } else if (a.id == home) {
      o.home = a.value;
    } else if (a.id == json || a.id == csv) {
      // Cutting the two dashes turns --json into json, the name run compares with. When both
      // formats are given, the later one wins.
      o.format = a.written.substr(2);
    } else {
      o.help = true;
      // Arguments after --help are not judged, and main answers before calling run, so help needs
      // no database.
      return o;
    }
  }
  return o;
}

// Takes digits only, so a sign, a space or an empty text gives nothing. The limit of 18 digits
// keeps stoll in range: the largest text, 18 nines, is below the 64-bit maximum of about 9.22e18.
// Leading zeros pass, so 007 is visit 7.
std::optional<std::int64_t> visit_number(const std::string& text) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoll(text);
}

int verify(const std::string& path, std::optional<std::int64_t> visit) {
  history::Database db(path, 5000, false);
  // The check finishes before the first line is printed, so if it throws, run's refusal comes
  // without a partial listing.
  const history::Verification result = history::verify_throws(db, visit);
  for (const std::string& fault : result.faults) std::cout << fault << "\n";
  for (const std::int64_t unsealed : result.unsealed)
    std::cout << "visit " << unsealed << ": not thrown with sealed dice, not checked\n";
  // A visit asked for by number but not sealed must not look like a pass: even with no faults the
  // status is 1. Without a number, unsealed visits are listed but leave the status to the faults
  // alone.
  const bool named_unsealed = visit && !result.unsealed.empty();
  std::cout << result.throws_checked << " sealed throws of " << result.visits_checked << " visits checked, "
            << result.faults.size() << " not matching\n";
  return result.faults.empty() && !named_unsealed ? exit_matched : exit_mismatch;
}

// Runs what the command line asks; a refusal is thrown, a count of mismatches returned.
int run(const Options& o) {
  const std::string path = o.home + "/" + history::database_file;
  if (o.words.empty()) {
    try {
      history::Database db(path, 5000, false);
      const history::Report report = history::build_report(db);
      std::cout << (o.format == "json"  ? stats::report_json(report)
                    : o.format == "csv" ? stats::report_csv(report)
                                        : stats::report_text(report));
      return exit_matched;
    } catch (const std::exception& e) {
      throw platform::Refusal{exit_usage, "dicey-stats: " + path + ": " + e.what() + "\n"};
    }
  }
  // The report branch has returned or thrown by now, so words[0] exists. One word after verify is
  // the most allowed.
  if (o.words[0] != "verify" || o.words.size() > 2) throw platform::Refusal{exit_usage, usage};
  // Stays empty when no number was typed, which asks for every visit.
  std::optional<std::int64_t> visit;
  if (o.words.size() == 2) {
    visit = visit_number(o.words[1]);
    if (!visit)
      throw platform::Refusal{exit_usage,
                              "dicey-stats: a visit is its number in DICEY.DB, not " + o.words[1] + "\n"};
  }
  try {
    return verify(path, visit);
  } catch (const std::exception& e) {
    throw platform::Refusal{exit_usage, "dicey-stats: " + path + ": " + e.what() + "\n"};
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered = platform::answer_standard_option(argc, argv, "dicey-stats", usage))
    return *answered;
  // Refusals from parse and from run both end here, and what told returns becomes the exit status.
  try {
    const Options o = parse(argc, argv);
    if (o.help) return platform::answer(usage);
    return run(o);
  } catch (const platform::Refusal& refusal) {
    return platform::told(refusal);
  }
}
