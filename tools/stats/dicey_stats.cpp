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
#include "platform/os/standard_options.h"
#include "tools/stats/report_format.h"

namespace {

constexpr int exit_matched = 0;
constexpr int exit_mismatch = 1;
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

std::optional<std::int64_t> visit_number(const std::string& text) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoll(text);
}

int verify(const std::string& path, std::optional<std::int64_t> visit) {
  history::Database db(path, 5000, false);
  const history::Verification result = history::verify_throws(db, visit);
  for (const std::string& fault : result.faults) std::cout << fault << "\n";
  for (const std::int64_t unsealed : result.unsealed)
    std::cout << "visit " << unsealed << ": not thrown with sealed dice, not checked\n";
  const bool named_unsealed = visit && !result.unsealed.empty();
  std::cout << result.throws_checked << " sealed throws of " << result.visits_checked << " visits checked, "
            << result.faults.size() << " not matching\n";
  return result.faults.empty() && !named_unsealed ? exit_matched : exit_mismatch;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered = platform::answer_standard_option(argc, argv, "dicey-stats", usage))
    return *answered;
  std::string home = ".";
  std::string format = "text";
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << usage;
      return exit_matched;
    }
    if (arg == "--json" || arg == "--csv") {
      format = arg.substr(2);
    } else if (arg == "--home") {
      if (++i == argc) {
        std::cerr << "dicey-stats: --home needs a folder\n" << usage;
        return exit_usage;
      }
      home = argv[i];
    } else {
      words.push_back(arg);
    }
  }
  const std::string path = home + "/" + history::database_file;
  if (words.empty()) {
    try {
      history::Database db(path, 5000, false);
      const history::Report report = history::build_report(db);
      std::cout << (format == "json"  ? stats::report_json(report)
                    : format == "csv" ? stats::report_csv(report)
                                      : stats::report_text(report));
      return exit_matched;
    } catch (const std::exception& e) {
      std::cerr << "dicey-stats: " << path << ": " << e.what() << "\n";
      return exit_usage;
    }
  }
  if (words[0] != "verify" || words.size() > 2) {
    std::cerr << usage;
    return exit_usage;
  }
  std::optional<std::int64_t> visit;
  if (words.size() == 2) {
    visit = visit_number(words[1]);
    if (!visit) {
      std::cerr << "dicey-stats: a visit is its number in DICEY.DB, not " << words[1] << "\n";
      return exit_usage;
    }
  }
  try {
    return verify(home + "/" + history::database_file, visit);
  } catch (const std::exception& e) {
    std::cerr << "dicey-stats: " << home << "/" << history::database_file << ": " << e.what() << "\n";
    return exit_usage;
  }
}
