// dicey-stats as the sysop runs it on a DICEY.DB of two visits worked out by hand: the
// top shooters, the longest hands and the money by bet kind beside the die's prediction,
// as text, JSON and CSV, with a caller's control byte never passed on raw.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "history/visit_history.h"
#include "support/temp_dir.h"

namespace {

using table::BetKind;
using table::Made;
using table::Result;

std::string run_stats(std::vector<std::string> args, int& status) {
  args.insert(args.begin(), DICEY_STATS_PATH);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  EXPECT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return text;
}

bool says(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(StatsTool, ReportsShootersHandsAndMoneyAsWorkedOutByHand) {
  fakes::TempDir home;
  {
    history::VisitHistory john(home.file("DICEY.DB"), {"JOHN DOE", "node1", "1997-03-15 10:00:00", 3000});
    john.thrown({3, 4, 0, Made::natural});
    john.thrown({2, 2, 0, Made::point_set});
    john.thrown({1, 3, 4, Made::point_made});
    john.settled({BetKind::pass_line, 10, 20, Result::won});
    john.thrown({5, 2, 0, Made::seven_out});
    john.settled({BetKind::field, 5, 0, Result::lost});
    john.thrown({1, 1, 0, Made::craps});
    history::VisitHistory jane(home.file("DICEY.DB"),
                               {"JANE\x1b[2JROE", "node2", "1997-03-16 11:00:00", 3000});
    jane.thrown({6, 6, 0, Made::craps});
    jane.thrown({3, 1, 0, Made::point_set});
    jane.thrown({6, 1, 4, Made::seven_out});
    jane.settled({BetKind::pass_line, 10, 0, Result::lost});
    ASSERT_EQ(john.failure() + jane.failure(), "");
  }
  int status = -1;
  const std::string text = run_stats({"--home", home.path()}, status);
  EXPECT_EQ(status, 0) << text;
  // JOHN: two hands, one point made, five throws, the first hand four long. The pass
  // line's average return is 680717/780045, so $20 on it predicts the house $2.55.
  for (const char* line : {
           "  JOHN DOE                            2      1       5       4\n",
           "  JANE?[2JROE                         1      0       3       3\n",
           "  JOHN DOE                            1      1      4\n",
           "  overall    pass_line             2        20        20         0       2.55\n",
           "  1997-03-15 pass_line             1        10        20       -10       1.27\n",
           "  1997-03-16 pass_line             1        10         0        10       1.27\n",
           "  1997-03-15 field                 1         5         0         5",
       }) {
    EXPECT_TRUE(says(text, line)) << line << "\n" << text;
  }
  EXPECT_LT(text.find("JOHN DOE    "), text.find("JANE?[2JROE"));

  const std::string json = run_stats({"--home", home.path(), "--json"}, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(says(json,
                   "{\"player\": \"JANE\\u001b[2JROE\", \"hands\": 1, \"points\": 0, \"throws\": 3, "
                   "\"longest\": 3}"))
      << json;
  EXPECT_TRUE(says(json,
                   "{\"day\": \"overall\", \"kind\": \"pass_line\", \"bets\": 2, \"staked\": 20, "
                   "\"returned\": 20, \"take\": 0, \"predicted_take\": 2.55}"))
      << json;

  const std::string csv = run_stats({"--home", home.path(), "--csv"}, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(says(csv, "shooter,\"JOHN DOE\",2,1,5,4\n")) << csv;
  EXPECT_TRUE(says(csv, "hand,\"JANE?[2JROE\",2,1,3\n")) << csv;
  EXPECT_TRUE(says(csv, "money,1997-03-16,pass_line,1,10,0,10,1.27\n")) << csv;
}

TEST(StatsTool, ADatabaseThatIsNotThereIsNamed) {
  fakes::TempDir home;
  int status = -1;
  run_stats({"--home", home.path()}, status);
  EXPECT_EQ(status, 2);
  EXPECT_FALSE(home.exists("DICEY.DB"));
}

}  // namespace
