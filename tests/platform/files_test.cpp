// The file system under hostile conditions: a log line on a full disk, names with a
// NUL from a configuration file, FIFOs and devices in place of files, offsets and sizes no file can reach.
#include "platform/files/files.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "child_process.h"
#include "platform/files/atomic_file.h"
#include "platform/files/record_file.h"
#include "platform/os/failure.h"
#include "support/failure_code.h"
#include "support/temp_dir.h"

namespace {

using fakes::failure_code;
using platform::FileSystem;

const std::string first_line = "DICEY ERROR  53  AT LINE  1  ON 03-15-1997 AT 09:05:30";
const std::string failed_line = " ERROR  255  AT LINE  40  ON 03-15-1997 AT 09:06:00";

// A disk with room for `room` more bytes of the log: the file size limit makes the
// write stop short there, as a full disk does.
int append_with_room(const FileSystem& files, std::size_t room, const std::string& line) {
  return testing_child::run_in_child([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{first_line.size() + 2 + room, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 97;
    return failure_code([&] { files.append_line("DOORPCH.ERR", line); });
  });
}

TEST(AppendLine, AFullDiskLeavesNoPartOfTheLine) {
  for (std::size_t room : {std::size_t{0}, std::size_t{1}, std::size_t{20}, failed_line.size() + 1}) {
    SCOPED_TRACE(room);
    fakes::TempDir dir;
    const FileSystem files(dir.path());
    files.append_line("DOORPCH.ERR", first_line);
    EXPECT_EQ(append_with_room(files, room, failed_line), platform::failure_disk_full);
    EXPECT_EQ(dir.read("DOORPCH.ERR"), first_line + "\r\n");
    // The next failed visit's line starts a line of its own.
    files.append_line("DOORPCH.ERR", failed_line);
    EXPECT_EQ(dir.read("DOORPCH.ERR"), first_line + "\r\n" + failed_line + "\r\n");
  }
}

TEST(AppendLine, ALineThatFitsIsWrittenWhole) {
  fakes::TempDir dir;
  const FileSystem files(dir.path());
  files.append_line("DOORPCH.ERR", first_line);
  EXPECT_EQ(append_with_room(files, failed_line.size() + 2, failed_line), 0);
  EXPECT_EQ(dir.read("DOORPCH.ERR"), first_line + "\r\n" + failed_line + "\r\n");
}

// Every way a name reaches the file system, each given `name`.
const std::array<std::pair<const char*, std::function<void(const FileSystem&, const std::string&)>>, 7>
    name_uses{{
        {"resolve", [](const FileSystem& f, const std::string& n) { f.resolve(n); }},
        {"open_text", [](const FileSystem& f, const std::string& n) { f.open_text(n); }},
        {"read_prefix", [](const FileSystem& f, const std::string& n) { f.read_prefix(n, 4); }},
        {"write_in_place", [](const FileSystem& f, const std::string& n) { f.write_in_place(n, 0, "XX"); }},
        {"append_line", [](const FileSystem& f, const std::string& n) { f.append_line(n, "XX"); }},
        {"RecordFile",
         [](const FileSystem& f, const std::string& n) {
           platform::RecordFile file(f.base_dir() + "/" + n);
           file.write_at(0, std::span<const char>("XX", 2));
         }},
        {"AtomicFile",
         [](const FileSystem& f, const std::string& n) {
           platform::AtomicFile file(f.base_dir() + "/" + n);
           file.write("XX");
           file.commit();
         }},
    }};

TEST(FileNames, ANameHoldingANulIsABadFileNameAndOpensNothing) {
  for (const auto& [use, step] : name_uses) {
    SCOPED_TRACE(use);
    fakes::TempDir dir;
    dir.write("PCBOARD.SYS", "-1 caller record");
    const FileSystem files(dir.path());
    EXPECT_EQ(failure_code([&] { step(files, std::string("PCBOARD.SYS\0PLAYERS.DAT", 23)); }),
              platform::failure_bad_file_name);
    EXPECT_EQ(failure_code([&] { step(files, std::string("\0PCBOARD.SYS", 12)); }),
              platform::failure_bad_file_name);
    EXPECT_EQ(dir.read("PCBOARD.SYS"), "-1 caller record");
  }
}

TEST(FileNames, AnEmptyNameIsABadFileName) {
  for (const auto& [use, step] : name_uses) {
    SCOPED_TRACE(use);
    fakes::TempDir dir;
    const FileSystem files(dir.path());
    // The record files take a path; an empty one is what reaches them.
    if (std::string(use) == "RecordFile") {
      EXPECT_EQ(failure_code([] { platform::RecordFile file(""); }), platform::failure_bad_file_name);
    } else if (std::string(use) == "AtomicFile") {
      EXPECT_EQ(failure_code([] { platform::AtomicFile file(""); }), platform::failure_bad_file_name);
    } else {
      EXPECT_EQ(failure_code([&] { step(files, ""); }), platform::failure_bad_file_name);
    }
  }
}

// A FIFO would hold the door in open() or read() for a writer that never comes, and
// a device such as /dev/zero would feed it without end: neither is a file to it.
TEST(NotAFile, AFifoOrADeviceIsABadFileNameAndNeverWaits) {
  for (const bool fifo : {true, false}) {
    for (const auto& [use, step] : name_uses) {
      // resolve opens nothing, and a replaced file is never read.
      if (std::string(use) == "resolve" || std::string(use) == "AtomicFile") continue;
      SCOPED_TRACE(std::string(use) + (fifo ? " on a FIFO" : " on /dev/zero"));
      fakes::TempDir dir;
      const FileSystem files(dir.path());
      const std::string path = dir.file("PCBOARD.SYS");
      ASSERT_EQ(fifo ? ::mkfifo(path.c_str(), 0600) : ::symlink("/dev/zero", path.c_str()), 0);
      // A hang ends the child, which then has no code to give.
      EXPECT_EQ(testing_child::run_in_child([&] {
                  ::alarm(10);
                  return failure_code([&] { step(files, "PCBOARD.SYS"); });
                }),
                platform::failure_bad_file_name);
    }
  }
}

constexpr std::uint64_t no_file_reaches = std::uint64_t{1} << 63;

TEST(HostileSizes, OffsetsBeyondAnyFileAreFailures) {
  fakes::TempDir dir;
  platform::RecordFile file(dir.file("PLAYERS.DAT"));
  std::array<char, 45> record{};
  for (std::uint64_t offset :
       {no_file_reaches - 44, no_file_reaches, std::numeric_limits<std::uint64_t>::max() - 10,
        std::numeric_limits<std::uint64_t>::max()}) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(failure_code([&] { file.read_at(offset, record); }), platform::failure_past_end);
    EXPECT_EQ(failure_code([&] { file.write_at(offset, record); }), platform::failure_disk_full);
  }
  const FileSystem files(dir.path());
  dir.write("PCBOARD.SYS", std::string(128, ' '));
  EXPECT_EQ(failure_code(
                [&] { files.write_in_place("PCBOARD.SYS", std::numeric_limits<std::size_t>::max(), "-1"); }),
            platform::failure_disk_full);
  EXPECT_EQ(dir.read("PCBOARD.SYS"), std::string(128, ' '));
}

TEST(HostileSizes, APrefixLongerThanTheFileAsksForNoMemoryItDoesNotNeed) {
  fakes::TempDir dir;
  dir.write("PCBOARD.SYS", std::string(100, ' '));
  const FileSystem files(dir.path());
  for (std::size_t count : {std::size_t{128}, std::numeric_limits<std::size_t>::max() / 2,
                            std::numeric_limits<std::size_t>::max()}) {
    EXPECT_EQ(failure_code([&] { files.read_prefix("PCBOARD.SYS", count); }), platform::failure_past_end);
  }
  EXPECT_EQ(files.read_prefix("PCBOARD.SYS", 100), std::string(100, ' '));
}

}  // namespace
