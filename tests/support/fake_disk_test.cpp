// The disk in memory against the machine's: the same calls on each give the same
// bytes, names and failure codes, so a test on the memory disk says what the door
// would do on a real one; and a fault set on a path fails that call alone.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>

#include "platform/files/files.h"
#include "platform/files/real_disk.h"
#include "platform/os/failure.h"
#include "support/fake_disk.h"
#include "support/temp_dir.h"

namespace {

using platform::DiskCall;

// One disk with a folder to work in and a way to put a file there.
struct DiskUnderTest {
  // The fixture deletes the disk through a pointer to this base, so the destructor must be
  // virtual.
  virtual ~DiskUnderTest() = default;
  virtual const platform::Disk& disk() const = 0;
  virtual std::string dir() const = 0;
  // Sets a file up without going through the disk calls being compared.
  virtual void put(const std::string& name, const std::string& bytes) = 0;
};

struct OnTheMachine final : DiskUnderTest {
  fakes::TempDir temp;
  platform::RealDisk real;
  const platform::Disk& disk() const override { return real; }
  std::string dir() const override { return temp.path(); }
  void put(const std::string& name, const std::string& bytes) override { temp.write(name, bytes); }
};

struct InMemory final : DiskUnderTest {
  fakes::FakeDisk fake;
  // The folder has to be put there first, because creating a file through the disk fails when its
  // parent is missing.
  InMemory() { fake.put_folder("/work/node1"); }
  const platform::Disk& disk() const override { return fake; }
  std::string dir() const override { return "/work/node1"; }
  void put(const std::string& name, const std::string& bytes) override {
    fake.put(dir() + "/" + name, bytes);
  }
};

// Gives 0 when the call goes through. Exceptions of other types are not caught and fail the test
// themselves.
int failure_code(const std::function<void()>& call) {
  try {
    call();
  } catch (const platform::RuntimeFailure& f) {
    return f.code();
  }
  return 0;
}

class EachDisk : public testing::TestWithParam<bool> {
 protected:
  // The parameter picks the disk, true for memory. The fixture is built anew for each test, so no
  // files carry over.
  EachDisk() {
    if (GetParam()) {
      under = std::make_unique<InMemory>();
    } else {
      under = std::make_unique<OnTheMachine>();
    }
  }
  std::unique_ptr<DiskUnderTest> under;
  std::string file(const std::string& name) const { return under->dir() + "/" + name; }
  std::string read_all(const std::string& name) const {
    // The count is a ceiling of 1048576 bytes, far above what these tests write, so the whole file
    // comes back.
    return under->disk().read(file(name), 1 << 20, name);
  }
};

TEST_P(EachDisk, DosNamesFindTheFilesThere) {
  under->put("OPENSCR", "Welcome\r\n");
  under->put("Players.Dat", "");
  const platform::FileSystem files(under->disk(), under->dir());
  // A trailing dot stands for an empty extension, and case is ignored, so the name finds OPENSCR
  // as it is spelled on the disk.
  EXPECT_EQ(files.resolve("openscr."), file("OPENSCR"));
  EXPECT_EQ(files.resolve("PLAYERS.DAT"), file("Players.Dat"));
  // A name that matches nothing keeps its own spelling, ready for a file to be created.
  EXPECT_EQ(files.resolve("NEW.LOG"), file("NEW.LOG"));
  EXPECT_EQ(files.open_text("OPENSCR.").read_line(), "Welcome");
  EXPECT_EQ(failure_code([&] { files.open_text("MISSING"); }), platform::failure_file_not_found);
  // The file holds 9 bytes, "Welcome" and its line end, so 100 runs past the end while the 3 asked
  // for below do not.
  EXPECT_EQ(failure_code([&] { files.read_prefix("OPENSCR", 100); }), platform::failure_past_end);
  EXPECT_EQ(files.read_prefix("OPENSCR", 3), "Wel");
}

TEST_P(EachDisk, WritesGiveTheSameBytesAndTheSameFailures) {
  const platform::Disk& disk = under->disk();
  const platform::FileSystem files(disk, under->dir());
  files.append_line("DICEY.LOG", "one");
  files.append_line("DICEY.LOG", "two");
  EXPECT_EQ(read_all("DICEY.LOG"), "one\r\ntwo\r\n");
  // Overwrites two bytes from offset 1 and leaves the length alone: "one" becomes "oNE" and the
  // second line stays put.
  files.write_in_place("DICEY.LOG", 1, "NE");
  EXPECT_EQ(read_all("DICEY.LOG"), "oNE\r\ntwo\r\n");
  // Writing in place does not create a file, whereas append_line made DICEY.LOG above.
  EXPECT_EQ(failure_code([&] { files.write_in_place("PCBOARD.SYS", 0, "x"); }),
            platform::failure_file_not_found);

  auto out = disk.replace(file("hicard.scr"));
  out->write("head ");
  EXPECT_FALSE(disk.stat(file("hicard.scr")));  // nothing until the commit
  out->write("body");
  out->commit();
  EXPECT_EQ(read_all("hicard.scr"), "head body");
  // Both writes arrive as one file: 5 bytes of "head " and 4 of "body".
  EXPECT_EQ(disk.stat(file("hicard.scr"))->size, 9u);

  disk.make_dir(file("sub"));
  EXPECT_TRUE(disk.stat(file("sub"))->folder);
  EXPECT_EQ(failure_code([&] { disk.open_text(file("sub"), "sub"); }), platform::failure_bad_file_name);
  // The folder "no" does not exist, so the failure comes from the missing parent, already at
  // replace and before any commit.
  EXPECT_EQ(failure_code([&] { disk.replace(file("no/such")); }), platform::failure_file_not_found);
  EXPECT_EQ(failure_code([&] { disk.open_records(file("no/such")); }), platform::failure_file_not_found);
  disk.remove(file("hicard.scr"));
  EXPECT_FALSE(disk.stat(file("hicard.scr")));
  EXPECT_EQ(failure_code([&] { disk.remove(file("hicard.scr")); }), platform::failure_file_not_found);
}

TEST_P(EachDisk, TwoOpeningsOfARecordFileShareItsBytesAndItsLocks) {
  // Opening creates the file, as nothing was put there beforehand.
  platform::RecordFile one = under->disk().open_records(file("PLAYERS.DAT"));
  platform::RecordFile two = under->disk().open_records(file("PLAYERS.DAT"));
  one.write_at(45, std::string("JOHN"));
  std::string got(4, '\0');
  EXPECT_EQ(two.read_at(45, got), 4u);
  EXPECT_EQ(got, "JOHN");
  const auto mark = one.try_mark(platform::marks_offset + 7);
  ASSERT_TRUE(mark);
  // Both openings are in one process, so the refusal needs locks that belong to the open file
  // description; ordinary fcntl locks belong to the process and would not conflict.
  EXPECT_FALSE(two.try_mark(platform::marks_offset + 7));
  EXPECT_TRUE(two.mark_held_elsewhere(platform::marks_offset + 7));
  // The write at 45 put 4 bytes into an empty file, making 49. The mark is a lock, not data, so it
  // adds no length.
  EXPECT_EQ(read_all("PLAYERS.DAT").size(), 49u);
}

INSTANTIATE_TEST_SUITE_P(Disks, EachDisk, testing::Bool(), [](const testing::TestParamInfo<bool>& p) {
  return p.param ? "in_memory" : "machine";
});

// A fault strikes the call and the path it was set for, with the code of its errno,
// and leaves the file as it was; the same call on another path goes through.
struct FaultCase {
  // Also becomes the test's name, so it may hold only letters, digits and underscores.
  const char* what;
  DiskCall call;
  int err;
  int code;
  // Gets the disk and a full path, so that one action can be run on the faulty path and then on
  // the other.
  std::function<void(const platform::Disk&, const std::string&)> run;
};

// GoogleTest finds this by its name and argument type; without it a failing case would be printed
// as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.what;
}

class DiskFault : public testing::TestWithParam<FaultCase> {};

TEST_P(DiskFault, FailsThatCallOnThatPathAlone) {
  const FaultCase& c = GetParam();
  for (const bool in_memory : {true, false}) {
    SCOPED_TRACE(in_memory);
    fakes::FakeDisk fake;
    fakes::FaultyDisk faulty;
    fakes::TempDir temp;
    // One arm is cast because the two disks are unrelated classes, and the conditional needs a
    // common type to bind to.
    const platform::Disk& disk = in_memory ? static_cast<const platform::Disk&>(fake) : faulty;
    const std::string dir = in_memory ? "/node" : temp.path();
    for (const char* name : {"/A.DAT", "/B.DAT"}) {
      if (in_memory) {
        fake.put(dir + name, "kept");
      } else {
        // Skips the leading slash, as the temporary folder is given a bare file name.
        temp.write(name + 1, "kept");
      }
    }
    (in_memory ? fake.faults : faulty.faults).fail(c.call, dir + "/A.DAT", c.err);
    EXPECT_EQ(failure_code([&] { c.run(disk, dir + "/A.DAT"); }), c.code);
    // Reading is not the call set to fail in any case below, so it gets through on the same path
    // and shows the first bytes unharmed.
    EXPECT_EQ(disk.read(dir + "/A.DAT", 100, "A.DAT").substr(0, 4), "kept");
    EXPECT_EQ(failure_code([&] { c.run(disk, dir + "/B.DAT"); }), 0);
  }
}

// Different errnos may share a code: EACCES and EROFS both count as a permission failure, ENOSPC
// and EFBIG both as a full disk.
INSTANTIATE_TEST_SUITE_P(
    Calls, DiskFault,
    testing::Values(FaultCase{"open_text", DiskCall::open_text, EACCES, platform::failure_permission,
                              [](const platform::Disk& d, const std::string& p) { d.open_text(p, p); }},
                    FaultCase{
                        "write_at", DiskCall::write_at, EROFS, platform::failure_permission,
                        [](const platform::Disk& d, const std::string& p) { d.write_at(p, 0, "kept", p); }},
                    FaultCase{"append", DiskCall::append, ENOSPC, platform::failure_disk_full,
                              [](const platform::Disk& d, const std::string& p) { d.append(p, "more", p); }},
                    FaultCase{"commit", DiskCall::commit, EISDIR, platform::failure_bad_file_name,
                              [](const platform::Disk& d, const std::string& p) {
                                auto out = d.replace(p);
                                out->write("new");
                                // The replacement and its write go through; the fault strikes only
                                // here.
                                out->commit();
                              }},
                    FaultCase{"open_records", DiskCall::open_records, EACCES, platform::failure_permission,
                              [](const platform::Disk& d, const std::string& p) { d.open_records(p); }},
                    FaultCase{"write_records", DiskCall::write_records, EFBIG, platform::failure_disk_full,
                              [](const platform::Disk& d, const std::string& p) {
                                // Opening succeeds even with the fault set; it is the write that
                                // is refused.
                                d.open_records(p).write_at(1000, std::string("x"));
                              }}),
    [](const testing::TestParamInfo<FaultCase>& p) { return p.param.what; });

}  // namespace
