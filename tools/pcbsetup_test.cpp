// Runs the PCBoard stand-in in a scratch folder and reads its files back the way the
// door does: the caller record field by field, PCBOARD.DAT by line, DOOR.CFG by item.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bbs/pcboard_sys.h"

namespace {

namespace fs = std::filesystem;
using door::SysRecord;
namespace sys = door::sys;

// Runs the real program through the shell, each test in a new scratch folder, and judges it by its
// exit status and the files it leaves. The helpers turn those files back into a record or into
// lines, and report a wrong length or line ending on the way. The tests cover the defaults, a full
// set of options, refused command lines, and a folder that holds a link or a running visit.
class PcbSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pcbsetup-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so the pattern has to be a string of
    // its own, and the folder is known only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The exit status of pcbsetup --dir <scratch> <options>.
  int run(const std::string& options) {
    // The options reach the shell as they stand, so a test must quote names with blanks itself.
    // The program's output is thrown away.
    const std::string command =
        std::string(PCBSETUP_PATH) + " --dir '" + dir_.string() + "' " + options + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // A program ended by a signal gives -1, which no test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A missing file reads as empty. Binary mode keeps each CR for the checks.
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  SysRecord record() const {
    std::string bytes = read("PCBOARD.SYS");
    EXPECT_EQ(bytes.size(), door::sys_record_length);
    // Brings a record of the wrong length to the right one after the failure is noted, so the
    // fields can still be read.
    bytes.resize(door::sys_record_length, ' ');
    return SysRecord(bytes);
  }
  std::vector<std::string> dat_lines() const {
    std::vector<std::string> lines;
    std::istringstream in(read("PCBOARD.DAT"));
    // getline takes off the LF and leaves the CR, which is checked and then removed.
    for (std::string line; std::getline(in, line);) {
      EXPECT_TRUE(!line.empty() && line.back() == '\r') << "line " << lines.size() + 1 << " lacks CR LF";
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  fs::path dir_;
};

// Local time in whole seconds, to compare with the logon time in the record.
float seconds_since_midnight() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

TEST_F(PcbSetup, DefaultsMakeALocalSysopVisitOfAnHour) {
  ASSERT_EQ(run(""), 0);
  const SysRecord r = record();
  EXPECT_EQ(r.field(sys::display), "-1");
  EXPECT_EQ(r.field(sys::speed), "LOCA");
  EXPECT_EQ(r.field(sys::full_name), "SYSOP" + std::string(22, ' '));
  EXPECT_EQ(r.field(sys::first_name), "SYSOP" + std::string(10, ' '));
  EXPECT_EQ(r.field(sys::graphics), "-1");
  // Logged on just now, midnight possibly in between.
  const float ago =
      std::fmod(seconds_since_midnight() - r.seconds_field(sys::logon_time) + 86400.0f, 86400.0f);
  // Adding a day before the remainder handles midnight: logged on at 86399 and read at 1 gives 2.
  // The upper range is for a logon time slightly ahead of this clock, which drops fractions: 100
  // less 100.7 gives 86399.3.
  EXPECT_TRUE(ago < 5 || ago > 86400 - 2) << ago;
  EXPECT_EQ(r.seconds_field(sys::time_allowed), 3600.0f);
  // Two blanks say "no extra minutes"; a zero would be read as a number.
  EXPECT_EQ(r.field(sys::extra_minutes_1), "  ");
  EXPECT_EQ(r.field(sys::extra_minutes_2), "  ");
  EXPECT_EQ(r.field(sys::fixed_speed), " 0");

  const std::vector<std::string> dat = dat_lines();
  ASSERT_EQ(dat.size(), 45u);
  EXPECT_EQ(dat[43], "NONE");
  EXPECT_EQ(dat[44], "19200");
  EXPECT_EQ(read("DOOR.CFG"), "NONE\r\nPCBOARD.SYS\r\nDICEY\r\nPLAYERS.DAT\r\n");
}

TEST_F(PcbSetup, RemoteCallerTakesEveryOption) {
  ASSERT_EQ(run("--name 'JOHN Q PUBLIC' --speed 14400 --no-ansi --no-display --minutes 30 --extra 10 "
                "--fixed-speed --port com2 --dte-speed 38400 --accounts 'C:\\DOORS\\PLAYERS.DAT'"),
            0);
  const SysRecord r = record();
  EXPECT_EQ(r.field(sys::display), " 0");
  EXPECT_EQ(r.field(sys::speed), "1440");  // four characters, as PCBoard writes 14400
  EXPECT_EQ(r.field(sys::full_name).substr(0, 14), "JOHN Q PUBLIC ");
  // No --first was given, so this is the first word of the full name.
  EXPECT_EQ(r.field(sys::first_name).substr(0, 5), "JOHN ");
  EXPECT_EQ(r.field(sys::graphics), " 0");
  EXPECT_EQ(r.seconds_field(sys::time_allowed), 1800.0f);
  EXPECT_EQ(r.int16_field(sys::extra_minutes_1), 10);
  EXPECT_EQ(r.field(sys::extra_minutes_2), "  ");
  EXPECT_EQ(r.field(sys::fixed_speed), "-1");

  const std::vector<std::string> dat = dat_lines();
  ASSERT_EQ(dat.size(), 45u);
  EXPECT_EQ(dat[43], "COM2");
  EXPECT_EQ(dat[44], "38400");
  EXPECT_EQ(read("DOOR.CFG"), "COM2\r\nPCBOARD.SYS\r\nDICEY\r\nC:\\DOORS\\PLAYERS.DAT\r\n");
}

TEST_F(PcbSetup, RefusesABadCommandLineAndWritesNothing) {
  // The long name has 28 characters, one more than the field holds.
  for (const char* options : {"--speed fast", "--port COM3", "--minutes -5", "--dte-speed x",
                              "--name 1234567890123456789012345678", "--bogus", "stray"}) {
    EXPECT_EQ(run(options), 2) << options;
    // The command line is refused before the folder is touched.
    EXPECT_TRUE(fs::is_empty(dir_)) << options;
  }
}

// The folder may be a node's: a file planted there as a link is never written through,
// and the files of a visit running there (its launcher holds the lock) stay as they are.
TEST_F(PcbSetup, WritesThroughNoLinkAndNotIntoANodeInUse) {
  std::ofstream(dir_ / "DOOR32.SYS", std::ios::binary)
      << "2\r\n7\r\n38400\r\nBBS\r\n1\r\nJane Roe\r\n\r\n10\r\n30\r\n1\r\n1\r\n";
  for (const std::string& caller :
       {std::string("--name 'JOHN DOE'"), "--from '" + (dir_ / "DOOR32.SYS").string() + "'"}) {
    SCOPED_TRACE(caller);
    std::ofstream(dir_ / "elsewhere", std::ios::binary) << "the sysop's own";
    // The link takes the place of the record, the first file written without --from.
    fs::create_symlink(dir_ / "elsewhere", dir_ / "PCBOARD.SYS");
    EXPECT_EQ(run(caller), 1);
    EXPECT_EQ(read("elsewhere"), "the sysop's own");
    // Must go first, or the stream below would write through the link into the other file.
    fs::remove(dir_ / "PCBOARD.SYS");

    std::ofstream(dir_ / "PCBOARD.SYS", std::ios::binary) << "the running visit's";
    {
      // The test plays the launcher by holding the lock itself. The program opens the lock file
      // anew, so its own try meets this lock.
      const int lock = ::open((dir_ / "launch.lock").c_str(), O_RDWR | O_CREAT, 0600);
      ASSERT_GE(lock, 0);
      ASSERT_EQ(::flock(lock, LOCK_EX), 0);
      EXPECT_EQ(run(caller), 1);
      ::close(lock);
    }
    EXPECT_EQ(read("PCBOARD.SYS"), "the running visit's");
    // The lock file is still there, but nobody holds it: the held lock counts, not the file.
    EXPECT_EQ(run(caller), 0);  // once that visit is over
    EXPECT_EQ(read("PCBOARD.SYS").size(), door::sys_record_length);
    // Clears the name for the second caller, whose round begins by making the link again.
    fs::remove(dir_ / "PCBOARD.SYS");
  }
}

}  // namespace
