// Every folder here with a script is one whole visit, run on the fakes and compared
// with its expected/ folder file by file. With DICEY_GOLDEN_UPDATE=1 the expected
// files are written afresh instead, to be reviewed in the diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "visits/visit_run.h"

namespace {

namespace fs = std::filesystem;

const fs::path cases_dir = DICEY_VISITS_DIR;

// The sort gives the cases a fixed order, since a directory iterator promises none. A folder
// without a script is passed over and makes no test.
std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(cases_dir)) {
    if (entry.is_directory() && fs::exists(entry.path() / "script")) {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Only the exact text "1" turns rewriting on; unset, empty, "0" or "true" all leave the comparison
// in force.
bool updating() {
  const char* flag = std::getenv("DICEY_GOLDEN_UPDATE");
  return flag != nullptr && std::string(flag) == "1";
}

void write_expected(const fs::path& expected, const visits::CaseFiles& files) {
  // The old folder goes first, so a file the visit no longer gives does not linger and fail the
  // next comparison.
  fs::remove_all(expected);
  for (const auto& [name, text] : files) {
    const fs::path path = expected / name;
    // Names may carry folders, as in after/NAME, so each file's parent is made before it is
    // opened.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
}

class GoldenVisit : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenVisit, GivesWhatItsCaseExpects) {
  const fs::path folder = cases_dir / GetParam();
  visits::CaseFiles actual;
  try {
    actual = visits::run_case(folder);
  } catch (const std::exception& e) {
    // FAIL leaves the test body, so a case that cannot be read or run never reaches the rewrite
    // below.
    FAIL() << GetParam() << ": " << e.what();
  }
  const fs::path expected = folder / "expected";
  if (updating()) {
    write_expected(expected, actual);
    std::cout << "rewrote " << expected.string() << "\n";
    return;
  }
  ASSERT_TRUE(fs::exists(expected)) << expected << " is missing; DICEY_GOLDEN_UPDATE=1 writes it";
  const visits::CaseFiles wanted = visits::read_tree(expected);
  // This pass finds missing and differing files, the one after it extra files; none of these
  // failures is fatal, so one run reports them all.
  for (const auto& [name, text] : wanted) {
    const auto got = actual.find(name);
    if (got == actual.end()) {
      ADD_FAILURE() << GetParam() << ": the visit gave no " << name;
      continue;
    }
    EXPECT_EQ(text, got->second) << GetParam() << "/expected/" << name
                                 << " differs; after a deliberate change, DICEY_GOLDEN_UPDATE=1 rewrites it";
  }
  for (const auto& [name, text] : actual) {
    if (!wanted.contains(name)) {
      ADD_FAILURE() << GetParam() << ": the visit also gave " << name << ", which expected/ lacks:\n" << text;
    }
  }
}

// A folder name is a test name: letters, digits and underscores.
std::string case_test_name(const ::testing::TestParamInfo<std::string>& info) {
  // GoogleTest refuses other characters in a test name and also refuses duplicates, so the folders
  // "a-b" and "a_b" would clash.
  std::string name = info.param;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenVisit, ::testing::ValuesIn(case_names()), case_test_name);

}  // namespace
