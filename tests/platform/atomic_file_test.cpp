// Whole-file replacement: a writer killed half way leaves no temporary file, those of
// dead writers are swept away by the next one, and the umask decides the mode.
#include "platform/files/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <string>

#include "child_process.h"
#include "support/temp_dir.h"

namespace {

std::set<std::string> entries(const std::string& dir) {
  std::set<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  while (const dirent* e = d ? ::readdir(d) : nullptr) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  if (d) ::closedir(d);
  return names;
}

// A process id that was just in use and is not any more.
pid_t dead_pid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

void write_aged(const fakes::TempDir& dir, const std::string& name, std::time_t age_seconds) {
  dir.write(name, "half a list");
  const std::time_t then = std::time(nullptr) - age_seconds;
  const timespec times[2] = {{then, 0}, {then, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.file(name).c_str(), times, 0), 0);
}

TEST(AtomicFile, AWriterKilledBeforeTheCommitLeavesNothing) {
  fakes::TempDir dir;
  dir.write("hicard.scr", "old list");
  const int status = testing_child::run_in_child([&] {
    platform::AtomicFile out(dir.file("hicard.scr"));
    out.write(" \r\n \r\nLUCKY SEVENS");
    ::_exit(0);  // dies as a killed node would, without unwinding
    return 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"hicard.scr"});
  EXPECT_EQ(dir.read("hicard.scr"), "old list");
}

TEST(AtomicFile, ACommitReplacesTheFileAndLeavesNothingElse) {
  fakes::TempDir dir;
  dir.write("hicard.scr", "old list");
  {
    platform::AtomicFile dropped(dir.file("hicard.scr"));
    dropped.write("never");
  }
  platform::AtomicFile out(dir.file("hicard.scr"));
  out.write("new ");
  out.write("list");
  EXPECT_EQ(dir.read("hicard.scr"), "old list");
  out.commit();
  EXPECT_EQ(dir.read("hicard.scr"), "new list");
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"hicard.scr"});
}

TEST(AtomicFile, TheUmaskDecidesTheMode) {
  for (mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}}) {
    fakes::TempDir dir;
    const mode_t old_mask = ::umask(mask);
    platform::AtomicFile out(dir.file("hicard.scr"));
    out.write("list");
    out.commit();
    ::umask(old_mask);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("hicard.scr").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  }
}

TEST(AtomicFile, TheNextWriterSweepsAwayTemporariesOfDeadWriters) {
  fakes::TempDir dir;
  const std::string dead = std::to_string(dead_pid());
  const std::string alive = std::to_string(::getpid());
  write_aged(dir, ".hicard.scr." + dead + ".0.tmp", 120);           // dead and stale: goes
  write_aged(dir, ".hicard.scr." + dead + ".7.tmp", 120);           // goes
  write_aged(dir, ".hicard.scr." + dead + ".1.tmp", 5);             // may be another machine's, still writing
  write_aged(dir, ".hicard.scr." + alive + ".3.tmp", 120);          // its writer still runs
  write_aged(dir, ".hicard.scr." + alive + ".4.tmp", 2 * 3600);     // too old to be in use: goes
  write_aged(dir, ".hicard.scr.x" + dead + ".0.tmp", 2 * 3600);     // not a temporary name
  write_aged(dir, ".PLAYERS.DAT." + dead + ".0.tmp", 2 * 3600);     // another file's
  write_aged(dir, ".hicard.scr." + dead + ".0.tmp.bak", 2 * 3600);  // not a temporary name

  platform::AtomicFile out(dir.file("hicard.scr"));
  out.write("list");
  out.commit();
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{
                                     "hicard.scr",
                                     ".hicard.scr." + dead + ".1.tmp",
                                     ".hicard.scr." + alive + ".3.tmp",
                                     ".hicard.scr.x" + dead + ".0.tmp",
                                     ".PLAYERS.DAT." + dead + ".0.tmp",
                                     ".hicard.scr." + dead + ".0.tmp.bak",
                                 }));
}

}  // namespace
