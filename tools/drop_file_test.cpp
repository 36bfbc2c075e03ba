// The drop files of today's hosts turned into the door's caller: a table of the odd
// cases hosts write, the refusals that name the line, the time the door then gives,
// and the bridge command writing the door's files from a drop file.
#include "bbs/drop_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bbs/door_files.h"
#include "bbs/pcboard_sys.h"
#include "platform/os/unique_fd.h"

namespace {

namespace fs = std::filesystem;
using bridge::DropCaller;
using bridge::DropKind;

// Every line gets the ending, the last one too, so an empty string in the list is still a line of
// its own: {"a", ""} gives "a\r\n\r\n". Passing "\n" as the end stands for a host that writes LF
// alone.
std::string joined(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// A DOOR.SYS of `count` lines with the given lines filled in, node 1 and the rest "0".
std::string door_sys(int count, const std::vector<std::pair<int, std::string>>& filled) {
  std::vector<std::string> lines(static_cast<std::size_t>(count), "0");
  if (count >= 4) lines[3] = "1";
  // Numbers count from 1, as in the refusals' messages: {19, "126"} lands in lines[18]. Each n
  // must lie from 1 to count, since the index is not checked here.
  for (const auto& [n, text] : filled) lines[static_cast<std::size_t>(n) - 1] = text;
  return joined(lines);
}

// The expected record is filled by position: line, speed, full name, first name, colour, minutes
// left, node, locked rate. A new member placed among these in DropCaller would shift every row of
// the table.
struct Case {
  const char* what;
  DropKind kind;
  const char* name;
  std::string text;
  DropCaller expected;
};

TEST(DropFile, ReadsWhatEachHostWrites) {
  const std::vector<Case> cases = {
      {"door32 telnet socket",
       DropKind::door32,
       "DOOR32.SYS",
       joined({"2", "7", "38400", "Mystic BBS", "12", "John Doe", "JD", "20", "45", "1", "3"}),
       {"telnet:7", "38400", "JOHN DOE", "JOHN", true, 45, 3, ""}},
      {"door32 alias only",
       DropKind::door32,
       "DOOR32.SYS",
       joined({"2", "7", "115200", "BBS", "1", "", "Sk8r Boi", "20", "30", "1", "1"}),
       {"telnet:7", "115200", "SK8R BOI", "SK8R", true, 30, 1, ""}},
      {"door32 local, LF ends, trailing blanks, emulation 0",
       DropKind::door32,
       "door32.sys",
       joined({"0   ", "0", "0", "BBS", "1", "Jane Roe  ", "", "255", "10  \r", "0", " 2"}, "\n"),
       {"local", "", "JANE ROE", "JANE", false, 10, 2, ""}},
      {"door32 serial handle",
       DropKind::door32,
       "DOOR32.SYS",
       joined({"1", "4", "2400", "BBS", "1", "Ann Lee", "", "10", "5", "1", "1"}),
       {"fd:4", "2400", "ANN LEE", "ANN", true, 5, 1, ""}},
      {"door32 handle -1: the host keeps the caller",
       DropKind::door32,
       "DOOR32.SYS",
       joined({"2", "-1", "38400", "ENiGMA", "1", "Eve Host", "", "10", "30", "1", "4"}),
       {"", "38400", "EVE HOST", "EVE", true, 30, 4, ""}},
      {"door32 one-word name, no time left",
       DropKind::door32,
       "DOOR32.SYS",
       joined({"2", "5", "0", "BBS", "1", "SYSOP", "", "255", "0", "1", "1"}),
       {"telnet:5", "", "SYSOP", "SYSOP", true, 0, 1, ""}},
      {"door32 negative minutes",
       DropKind::door32,
       "DOOR32.SYS",
       joined({"2", "5", "9600", "BBS", "1", "Bo Diddley", "", "10", "-5", "1", "1"}),
       {"telnet:5", "9600", "BO DIDDLEY", "BO", true, -5, 1, ""}},
      {"door32 cut short after the time",
       DropKind::door32,
       "DOOR32.SYS",
       joined({"2", "5", "9600", "BBS", "1", "Al Bundy", "", "10", "20"}),
       {"telnet:5", "9600", "AL BUNDY", "AL", true, 20, 0, ""}},
      {"door32 long name",
       DropKind::door32,
       "DOOR32.SYS",
       joined({"2", "5", "9600", "BBS", "1", "Maximilian Alexander Featherstonehaugh", "", "10", "20", "1",
               "1"}),
       {"telnet:5", "9600", "MAXIMILIAN ALEXANDER FEATHE", "MAXIMILIAN", true, 20, 1, ""}},
      {"door32 name with terminal controls and a NUL: dropped, a tab read as a blank",
       DropKind::door32,
       "DOOR32.SYS",
       joined({"2", "7", "38400", "BBS", "1",
               "Evil\t\x1b[2J\x1b]0;PWNED\x07 G" + std::string(1, '\0') + "uy\x7f", "", "10", "30", "1",
               "1"}),
       {"telnet:7", "38400", "EVIL [2J]0;PWNED GUY", "EVIL", true, 30, 1, ""}},
      {"door32 name with a UTF-8 C1 control: dropped; the PC's own letters stay",
       DropKind::door32,
       "DOOR32.SYS",
       joined({"2", "7", "38400", "BBS", "1",
               "M\x9aller \xc2\x9b"
               "2J\xc2\x85Jo",
               "", "10", "30", "1", "1"}),
       {"telnet:7", "38400", "M\x9aLLER 2JJO", "M\x9aLLER", true, 30, 1, ""}},
      {"door32 name where dropping a code would join a UTF-8 C1 control: that goes too",
       DropKind::door32,
       "DOOR32.SYS",
       joined({"2", "7", "38400", "BBS", "1", "Evil\xc2\x01\x9b[2J\xc2%\x85 G\xc2\x01\x01\x9buy", "", "10",
               "30", "1", "1"}),
       {"telnet:7", "38400", "EVIL[2J GUY", "EVIL[2J", true, 30, 1, ""}},
      {"door32 name with the player file's free mark: dropped",
       DropKind::door32,
       "DOOR32.SYS",
       joined({"2", "7", "38400", "BBS", "1", "100% Joe %", "", "10", "30", "1", "1"}),
       {"telnet:7", "38400", "100 JOE", "100", true, 30, 1, ""}},
      {"door32 real name of control codes alone: the alias",
       DropKind::door32,
       "DOOR32.SYS",
       joined({"2", "7", "38400", "BBS", "1", "\x1b\x07\x01", "Sk8r", "20", "30", "1", "1"}),
       {"telnet:7", "38400", "SK8R", "SK8R", true, 30, 1, ""}},
      {"door.sys 52 lines, local port line",
       DropKind::door_sys,
       "DOOR.SYS",
       door_sys(
           52, {{1, "COM0:"}, {2, "0"}, {4, "2"}, {10, "Rick Greer"}, {19, "126"}, {20, "GR"}, {36, "Stud"}}),
       {"local", "", "RICK GREER", "RICK", true, 126, 2, ""}},
      {"door.sys 31 lines, serial port, no graphics",
       DropKind::door_sys,
       "door.sys",
       door_sys(31, {{1, "COM2:"}, {2, "14400"}, {4, "1"}, {10, "Rick Greer"}, {19, "30"}, {20, "NG"}}),
       {"/dev/ttyS1", "14400", "RICK GREER", "RICK", false, 30, 1, ""}},
      {"door.sys serial caller on a port locked at 115200",
       DropKind::door_sys,
       "DOOR.SYS",
       door_sys(
           52,
           {{1, "COM1:"}, {2, "28800"}, {4, "7"}, {5, "115200"}, {10, "Rick Greer"}, {19, "30"}, {20, "GR"}}),
       {"/dev/ttyS0", "28800", "RICK GREER", "RICK", true, 30, 7, "115200"}},
      {"door.sys standard streams",
       DropKind::door_sys,
       "DOOR.SYS",
       door_sys(52, {{1, "STDIO"}, {2, "38400"}, {4, "4"}, {10, "Rick Greer"}, {19, "60"}, {20, "GR"}}),
       {"stdio", "38400", "RICK GREER", "RICK", true, 60, 4, ""}},
      {"door.sys inherited socket, alias only",
       DropKind::door_sys,
       "DOOR.SYS",
       door_sys(52,
                {{1, "SOCKET:9"}, {2, "38400"}, {4, "1"}, {10, ""}, {19, "60"}, {20, "GR"}, {36, "Stud"}}),
       {"telnet:9", "38400", "STUD", "STUD", true, 60, 1, ""}},
      {"door.sys inherited handle",
       DropKind::door_sys,
       "DOOR.SYS",
       door_sys(31, {{1, "fd:6"}, {2, "38400"}, {4, "1"}, {10, "Rick Greer"}, {19, "60"}, {20, "GR"}}),
       {"fd:6", "38400", "RICK GREER", "RICK", true, 60, 1, ""}},
      {"dorinfo remote",
       DropKind::dorinfo,
       "DORINFO1.DEF",
       joined({"Gates BBS", "Dick", "Dennison", "COM1", "2400 BAUD,N,8,1", "0", "jose", "canseco",
               "Middletown NY", "1", "10", "60", "-1"}),
       {"/dev/ttyS0", "2400", "JOSE CANSECO", "JOSE", true, 60, 1, ""}},
      {"dorinfo local, one name, no graphics",
       DropKind::dorinfo,
       "dorinfo3.def",
       joined({"Gates BBS", "Dick", "Dennison", "COM0", "0 BAUD,N,8,1", "0", "SYSOP", "", "Here", "0", "10",
               "15"},
              "\n"),
       {"local", "", "SYSOP", "SYSOP", false, 15, 3, ""}},
  };
  for (const Case& c : cases) {
    // The kind comes from the file name alone, in capitals or small letters; the text plays no
    // part here.
    EXPECT_EQ(bridge::drop_kind(c.name), c.kind) << c.what;
    // The name is passed along with the text because a DORINFO file has no line for the node:
    // dorinfo3.def is expected to give node 3 and DORINFO1.DEF node 1.
    EXPECT_EQ(bridge::parse_drop_file(c.kind, c.text, c.name), c.expected) << c.what;
  }
}

// Each kind is parsed under the same made-up name, NODE9.SYS, so a message passes only if it
// repeats the name it was given and not the usual name of its kind.
TEST(DropFile, RefusalsNameTheFileAndTheLine) {
  struct Refusal {
    DropKind kind;
    std::string text;
    const char* says;
  };
  const std::vector<Refusal> refusals = {
      {DropKind::door32, joined({"2", "7", "38400", "BBS", "1", "", "", "10", "30"}),
       "NODE9.SYS line 6: no caller name"},
      {DropKind::door32, joined({"telnet", "7", "38400", "BBS", "1", "Jo", "", "10", "30"}),
       "NODE9.SYS line 1:"},
      {DropKind::door32, joined({"2", "", "38400", "BBS", "1", "Jo", "", "10", "30"}), "NODE9.SYS line 2:"},
      {DropKind::door32, joined({"2", "-", "38400", "BBS", "1", "Jo", "", "10", "30"}), "NODE9.SYS line 2:"},
      {DropKind::door32, joined({"2", "99999999999", "38400", "BBS", "1", "Jo", "", "10", "30"}),
       "NODE9.SYS line 2:"},
      {DropKind::door32, joined({"2", "7", "38400", "BBS", "1", "Jo", "", "10", "lots"}),
       "NODE9.SYS line 9:"},
      {DropKind::door32, "", "NODE9.SYS line 1:"},
      {DropKind::door_sys, door_sys(52, {{1, ""}, {10, "Jo"}}), "NODE9.SYS line 1:"},
      {DropKind::door_sys, door_sys(52, {{1, "COMX:"}, {10, "Jo"}}), "NODE9.SYS line 1:"},
      {DropKind::door_sys, door_sys(9, {{1, "COM1:"}}), "NODE9.SYS line 10:"},
      {DropKind::dorinfo, joined({"BBS", "A", "B", "COM1", "2400", "0", "", "", "X", "1", "10", "60"}),
       "NODE9.SYS line 7:"},
      // A name of control codes alone is no name; the alias stands in where there is one.
      {DropKind::door32, joined({"2", "7", "38400", "BBS", "1", "\x1b\x07\t", "", "10", "30"}),
       "NODE9.SYS line 6: no caller name, and no alias on line 7"},
      {DropKind::door_sys, door_sys(31, {{1, "COM1:"}, {10, std::string(3, '\0')}}),
       "NODE9.SYS line 10: no caller name"},
      {DropKind::dorinfo,
       joined({"BBS", "A", "B", "COM1", "2400", "0", "\x1b\x1b", "Smith", "X", "1", "10", "60"}),
       "NODE9.SYS line 7: no caller name"},
      // The node is held to the launcher's range.
      {DropKind::door32, joined({"2", "7", "38400", "BBS", "1", "Jo", "", "10", "30", "1", "10000"}),
       "NODE9.SYS line 11: node 10000 is not from 1 to 9999"},
      {DropKind::door_sys, door_sys(52, {{1, "COM1:"}, {4, "-2"}, {10, "Jo"}}), "NODE9.SYS line 4:"},
      {DropKind::door_sys, door_sys(52, {{1, "COM1:"}, {4, "0"}, {10, "Jo"}}),
       "NODE9.SYS line 4: node 0 is not from 1 to 9999"},
      // Numbers are whole numbers and nothing else, as --node is.
      {DropKind::door_sys, door_sys(52, {{1, "COM1:"}, {4, "9 99"}, {10, "Jo"}}),
       "NODE9.SYS line 4: node \"9 99\" is not a whole number"},
      {DropKind::door32, joined({"2", "7zz", "38400", "BBS", "1", "Jo", "", "10", "30"}),
       "NODE9.SYS line 2: comm handle \"7zz\" is not a whole number"},
      {DropKind::door32,
       joined({"2", "7" + std::string(1, '\0') + "zz", "38400", "BBS", "1", "Jo", "", "10", "30"}),
       "NODE9.SYS line 2: comm handle \"7^@zz\" is not a whole number"},
      {DropKind::door32, joined({"2", "7", "38400", "BBS", "1", "Jo", "", "10", "6x0"}),
       "NODE9.SYS line 9: minutes left \"6x0\" is not a whole number"},
      {DropKind::door32, joined({"2 x", "7", "38400", "BBS", "1", "Jo", "", "10", "30"}),
       "NODE9.SYS line 1:"},
      {DropKind::dorinfo, joined({"BBS", "A", "B", "COM1", "2400", "0", "Al", "Bo", "X", "1", "10", "6x0"}),
       "NODE9.SYS line 12: minutes left"},
      // A NUL in the host's text shows as a mark, and the message goes on past it.
      {DropKind::door_sys, door_sys(52, {{1, "CO" + std::string(1, '\0') + "M1:"}, {10, "Jo"}}),
       "comm port \"CO^@M1:\" is none this door knows"},
  };
  for (const Refusal& r : refusals) {
    // A plain try block takes the place of EXPECT_THROW because the message itself is examined.
    // ADD_FAILURE is reached only when the parser accepts the text; an exception of another type
    // leaves the loop and fails the test.
    try {
      bridge::parse_drop_file(r.kind, r.text, "NODE9.SYS");
      ADD_FAILURE() << "accepted: " << r.text;
    } catch (const bridge::DropFileError& e) {
      EXPECT_NE(std::string(e.what()).find(r.says), std::string::npos) << e.what();
    }
  }
  // A file name that belongs to no known kind throws as well, instead of falling back on some
  // default layout.
  EXPECT_THROW(bridge::drop_kind("CHAIN.TXT"), bridge::DropFileError);
}

// A drop file under another name: the sysop names the kind, or the content tells where
// only one layout fits it.
TEST(DropFile, TheKindFromTheSysopOrFromTheContent) {
  // The kind's name is taken in any mix of capitals and small letters.
  for (const auto& [type, kind] : {std::pair{"door32", DropKind::door32},
                                   {"DoorSys", DropKind::door_sys},
                                   {"DORINFO", DropKind::dorinfo}})
    EXPECT_EQ(bridge::drop_kind_named(type), kind) << type;
  // "door.sys" is refused although it is a file's name: the word for that kind is "doorsys".
  // "door" alone could mean two kinds, and an empty word names none.
  for (const char* type : {"", "door", "door.sys", "chain"})
    EXPECT_THROW(bridge::drop_kind_named(type), bridge::DropFileError) << type;

  const std::string dorinfo = joined({"Gates BBS", "Dick", "Dennison", "COM1", "2400 BAUD,N,8,1", "0", "jose",
                                      "canseco", "Middletown NY", "1", "10", "60", "-1"});
  const std::vector<std::pair<std::string, DropKind>> fitting = {
      {joined({"2", "7", "38400", "BBS", "1", "Jo", "", "10", "30", "1", "3"}), DropKind::door32},
      {joined({"0", "0", "0", "BBS", "1", "Jo", "", "10", "30"}), DropKind::door32},
      {door_sys(52, {{1, "COM1:"}, {10, "Jo"}}), DropKind::door_sys},
      {door_sys(31, {{1, "COM0:"}, {10, "Jo"}}), DropKind::door_sys},
      {dorinfo, DropKind::dorinfo},
  };
  // The name x.txt gives no hint, so the text alone decides; the name is there for the messages.
  for (const auto& [text, kind] : fitting) EXPECT_EQ(bridge::drop_kind_of_text(text, "x.txt"), kind) << text;
  // An empty file, two lines of prose, a DOOR.SYS with the port COMX, and a DOOR32.SYS of only
  // three lines. None may be guessed at; the error has to point the sysop to --type, with which
  // the kind can be named.
  for (const std::string& text : {std::string(), std::string("hello\r\nworld\r\n"),
                                  door_sys(52, {{1, "COMX"}}), joined({"2", "7", "38400"})}) {
    try {
      bridge::drop_kind_of_text(text, "x.txt");
      ADD_FAILURE() << "told: " << text;
    } catch (const bridge::DropFileError& e) {
      EXPECT_NE(std::string(e.what()).find("--type"), std::string::npos) << e.what();
    }
  }
}

// What the door makes of the record: the time allowed less the time since logon and the
// 120 s it keeps back.
double door_time_limit(const door::SysRecord& r, double now) {
  const double logon = r.seconds_field(door::sys::logon_time);
  // A logon later than now is taken as yesterday's: logon 86390 and now 10 give 86400 - 86390 + 10
  // = 20 s. For the same reason a logon rounded up just past now would count as almost a whole day
  // gone.
  const double elapsed = now < logon ? 86400 - logon + now : now - logon;
  // The record's allowance therefore has to include the 120 s: 45 minutes are stored as 2820 s so
  // that 2700 s are left to play.
  return r.seconds_field(door::sys::time_allowed) - elapsed - 120;
}

TEST(DoorFiles, TheDoorGivesExactlyTheMinutesLeft) {
  DropCaller caller{"telnet:5", "2400", "JOHN DOE", "JOHN", true, 45, 1, ""};
  // Late in the day a single's step is nearly 8 ms: the logon never lands after now.
  for (double now : {0.0, 3600.25, 43210.123, 86399.996}) {
    // The margin of 0.01 s is a little wider than the step of a single late in the day, 1/128 s.
    // 86399.996 falls between two such steps, 86399.9921875 and 86400; had the upper one been
    // stored as the logon, the limit would come out wrong by nearly a day.
    EXPECT_NEAR(door_time_limit(bridge::caller_record(caller, now), now), 45 * 60, 0.01) << now;
  }
  // Nothing left, or less than nothing: the caller's time is up at once.
  for (int minutes : {0, -5}) {
    // The parser keeps a negative number of minutes as it is, so caller_record has to deal with
    // it.
    caller.minutes_left = minutes;
    EXPECT_LE(door_time_limit(bridge::caller_record(caller, 500.5), 500.5), 0.0) << minutes;
    // Together with the line before, this pins the limit to zero within the rounding. Minutes of
    // -5 carried through unchanged would give about -300 and fail here.
    EXPECT_GT(door_time_limit(bridge::caller_record(caller, 500.5), 500.5), -0.01) << minutes;
  }
}

// The door opens a remote caller's line at PCBOARD.DAT's speed (the record asks for the
// fixed speed) and shows it on its status row, which has room for six digits; the
// record's own four characters keep the caller's rate as PCBoard writes it. Where the
// locked rate comes apart, in the environment, the status row shows the caller's rate.
TEST(DoorFiles, TheLineRunsAtTheLockedRateAndShowsTheCallersWhereItFits) {
  struct Rate {
    const char* what;
    DropCaller caller;
    // The record's speed field, cut to its first four characters: "28800" gives "2880", and a
    // local caller's is "LOCA". It stays the same wherever the locked rate goes.
    const char* field;
    const char* fixed;
    // Null for the local caller, whose PCBOARD.DAT is not looked at.
    const char* opened;     // PCBOARD.DAT's speed with the locked rate in it
    const char* shown;      // the same with the locked rate in the environment
    const char* locked_at;  // that environment's rate
  };
  // Only the line, the speed and the locked rate matter to these rows; the rest of the caller is
  // the same throughout.
  const auto caller = [](std::string line, std::string speed, std::string locked) {
    return DropCaller{std::move(line), std::move(speed), "ANN LEE", "ANN", true, 30, 1, std::move(locked)};
  };
  // The 28800 caller on a port locked at 115200 has 115200 in PCBOARD.DAT when the rate goes
  // there, but 28800 when the environment carries the lock. 1000000 has seven digits, one more
  // than the status row holds, so the locked rate replaces it, or 38400 where there is none. A
  // socket without a speed gets 38400 too.
  const std::vector<Rate> rates = {
      {"serial, locked at 115200", caller("/dev/ttyS0", "28800", "115200"), "2880", "-1", "115200", "28800",
       "115200"},
      {"serial, locked at 38400", caller("/dev/ttyS1", "14400", "38400"), "1440", "-1", "38400", "14400",
       "38400"},
      {"serial, a rate too wide to show", caller("/dev/ttyS0", "1000000", "115200"), "1000", "-1", "115200",
       "115200", "115200"},
      {"serial, 57600 with no locked rate", caller("/dev/ttyS0", "57600", ""), "5760", "-1", "57600", "57600",
       ""},
      {"socket at 115200", caller("telnet:5", "115200", ""), "1152", "-1", "115200", "115200", ""},
      {"socket, no speed", caller("telnet:5", "", ""), "3840", "-1", "38400", "38400", ""},
      {"socket, a rate too wide to show", caller("fd:5", "1000000", ""), "1000", "-1", "38400", "38400", ""},
      {"local", caller("local", "", ""), "LOCA", " 0", nullptr, nullptr, ""},
  };
  for (const Rate& rate : rates) {
    SCOPED_TRACE(rate.what);
    EXPECT_EQ(bridge::locked_rate(rate.caller), rate.locked_at);
    // Both placements are tried, each in a folder of its own, so that no file from the first pass
    // can answer for the second.
    for (const auto where : {bridge::LockedRate::in_system_file, bridge::LockedRate::in_environment}) {
      // An array and not a pointer to a literal, because mkdtemp writes the folder's real name
      // over the X's.
      char pattern[] = "/tmp/rates-XXXXXX";
      ASSERT_NE(::mkdtemp(pattern), nullptr);
      const fs::path dir = pattern;
      // The files are written through this descriptor and read back below by path, so both must
      // name the same folder.
      const platform::UniqueFd dir_fd(::open(pattern, O_RDONLY | O_DIRECTORY));
      bridge::write_door_files(rate.caller, dir_fd.get(), {"PCBOARD.SYS", "PLAYERS.DAT"}, true, where);
      std::ifstream sys(dir / "PCBOARD.SYS", std::ios::binary);
      const door::SysRecord r(std::string{std::istreambuf_iterator<char>(sys), {}});
      EXPECT_EQ(r.field(door::sys::speed), rate.field);
      EXPECT_EQ(r.field(door::sys::fixed_speed), rate.fixed);
      // With the rate in the system file, PCBOARD.DAT holds what the line opens at; with the rate
      // in the environment, it holds what the status row shows.
      const char* speed = where == bridge::LockedRate::in_system_file ? rate.opened : rate.shown;
      if (speed != nullptr) {
        std::ifstream dat(dir / "PCBOARD.DAT", std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(dat), {}};
        // The speed must be the last line and stand right after COM1. Matching the end of the file
        // also rules out a longer number that merely begins with the expected digits.
        EXPECT_TRUE(text.ends_with("\r\nCOM1\r\n" + std::string(speed) + "\r\n")) << text;
      }
      fs::remove_all(dir);
    }
  }
}

// These tests run the real pcbsetup program through the shell and judge it by its output, its exit
// status and the files it leaves. Each test has a new temporary folder, which holds the drop file,
// err.txt and mostly the output as well.
class Bridge : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "bridge-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  // googletest calls this even when an ASSERT has ended the test body early, so the folder goes in
  // that case too.
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& name, const std::string& text) const {
    // The stream is a temporary, closed at the end of the statement, so the whole file is on disk
    // before run() starts the program. Binary mode keeps the CR LF pairs and NULs as given.
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string read(const fs::path& path) const {
    // A file that is not there reads as an empty string, so a missing output shows up as a failed
    // comparison and not as an exception.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // pcbsetup's standard output and exit status; its errors go to err.txt.
  std::pair<std::string, int> run(const std::string& options, const std::string& wrapper = "") const {
    // The options go to the shell as they are, so callers put paths in single quotes themselves.
    // The wrapper stands before the program's path and must end in a blank. Each run truncates
    // err.txt, which therefore holds only the latest run's errors.
    const std::string command =
        wrapper + std::string(PCBSETUP_PATH) + " " + options + " 2>'" + (dir_ / "err.txt").string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
    // pclose waits for the command to end, so the files it wrote can be read as soon as run()
    // returns.
    const int status = ::pclose(pipe);
    // A command ended by a signal has no exit code; -1 cannot be mistaken for one, as those run
    // from 0 to 255.
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  }

  fs::path dir_;
};

TEST_F(Bridge, WritesTheDoorsFilesAndPrintsTheLine) {
  write("door32.sys", joined({"2", "7", "19200", "BBS", "1", "Jane Roe", "", "10", "30", "1", "2"}, "\n"));
  const fs::path out = dir_ / "node2";
  // Named in capitals, found in small letters.
  const auto [line, status] =
      run("--from '" + (dir_ / "DOOR32.SYS").string() + "' --dir '" + out.string() + "'");
  // ASSERT, not EXPECT: without a successful run there are no files for the checks below, and
  // err.txt tells why.
  ASSERT_EQ(status, 0) << read(dir_ / "err.txt");
  EXPECT_EQ(line, "telnet:7\n");

  std::string bytes = read(out / "PCBOARD.SYS");
  // The length is settled first, since the fields are read out of these bytes next.
  ASSERT_EQ(bytes.size(), door::sys_record_length);
  const door::SysRecord r(bytes);
  EXPECT_EQ(r.field(door::sys::display), "-1");  // the sysop who attaches sees the game
  // The caller's 19200 in four characters; the full rate is looked for in PCBOARD.DAT further
  // down.
  EXPECT_EQ(r.field(door::sys::speed), "1920");
  // Names are padded with blanks to a fixed width: 8 + 19 = 27 characters here, and 4 + 11 = 15
  // for the first name.
  EXPECT_EQ(r.field(door::sys::full_name), "JANE ROE" + std::string(19, ' '));
  EXPECT_EQ(r.field(door::sys::first_name), "JANE" + std::string(11, ' '));
  EXPECT_EQ(r.field(door::sys::graphics), "-1");
  // 30 minutes plus the 120 s the door keeps back, 1920 in all. A single holds that number
  // exactly, so an exact comparison works.
  EXPECT_EQ(r.seconds_field(door::sys::time_allowed), 30 * 60 + 120.0f);
  EXPECT_EQ(r.field(door::sys::extra_minutes_1), "  ");
  EXPECT_EQ(r.field(door::sys::extra_minutes_2), "  ");
  EXPECT_EQ(r.field(door::sys::fixed_speed), "-1");  // PCBOARD.DAT's speed, in full

  const std::string dat = read(out / "PCBOARD.DAT");
  EXPECT_NE(dat.find("\r\nCOM1\r\n19200\r\n"), std::string::npos);
  // Four lines: the port, the system file with its absolute path, the door's name, and the player
  // file without a folder.
  EXPECT_EQ(read(out / "DOOR.CFG"),
            "COM1\r\n" + (fs::absolute(out) / "PCBOARD.SYS").string() + "\r\nDICEY\r\nPLAYERS.DAT\r\n");
}

TEST_F(Bridge, TheSysopMayAskForTheDisplayOff) {
  write("DOOR32.SYS", joined({"2", "7", "19200", "BBS", "1", "Jane Roe", "", "10", "30", "1", "2"}));
  // No option must act like --display. The off flag is " 0" with a leading blank because the field
  // is two characters wide, like "-1". Each run writes PCBOARD.SYS anew in the same folder, so the
  // last row also shows that an earlier "-1" is replaced.
  for (const auto& [option, flag] : {std::pair{"", "-1"}, {"--display", "-1"}, {"--no-display", " 0"}}) {
    const auto [line, status] =
        run("--from '" + (dir_ / "DOOR32.SYS").string() + "' --dir '" + dir_.string() + "' " + option);
    ASSERT_EQ(status, 0) << option << read(dir_ / "err.txt");
    EXPECT_EQ(door::SysRecord(read(dir_ / "PCBOARD.SYS")).field(door::sys::display), flag) << option;
  }
}

TEST_F(Bridge, ALocalCallerNeedsNoPort) {
  write("DOOR.SYS", door_sys(31, {{1, "COM0:"}, {10, "SYSOP"}, {19, "60"}, {20, "GR"}}));
  const auto [line, status] =
      run("--from '" + (dir_ / "DOOR.SYS").string() + "' --dir '" + dir_.string() + "'");
  ASSERT_EQ(status, 0) << read(dir_ / "err.txt");
  EXPECT_EQ(line, "local\n");
  EXPECT_EQ(door::SysRecord(read(dir_ / "PCBOARD.SYS")).field(door::sys::speed), "LOCA");
  // Six characters are the whole first line with its CR LF, so a longer word beginning with NONE
  // would not pass.
  EXPECT_EQ(read(dir_ / "DOOR.CFG").substr(0, 6), "NONE\r\n");
}

TEST_F(Bridge, ABadDropFileIsNamedAndWritesNothing) {
  write("DOOR32.SYS", joined({"2", "7", "19200", "BBS", "1", "", "", "10", "30"}));
  // The first file exists but has neither name nor alias; the second was never written. The order
  // counts, because the check after the loop expects err.txt to hold the missing file's message.
  for (const std::string file : {"DOOR32.SYS", "DORINFO1.DEF"}) {
    const auto [line, status] =
        run("--from '" + (dir_ / file).string() + "' --dir '" + (dir_ / "out").string() + "'");
    EXPECT_NE(status, 0) << file;
    EXPECT_EQ(line, "") << file;
    EXPECT_NE(read(dir_ / "err.txt").find(file), std::string::npos) << read(dir_ / "err.txt");
    EXPECT_FALSE(fs::exists(dir_ / "out" / "PCBOARD.SYS")) << file;
  }
  EXPECT_NE(read(dir_ / "err.txt").find("no such file"), std::string::npos) << read(dir_ / "err.txt");

  // A folder that cannot be made is named in plain words.
  write("DOOR32.SYS", joined({"2", "7", "19200", "BBS", "1", "Jane Roe", "", "10", "30"}));
  // The drop file is valid this time, so the only trouble is the folder: it would lie beneath
  // DOOR32.SYS, a plain file.
  const auto [line, status] = run("--from '" + (dir_ / "DOOR32.SYS").string() + "' --dir '" +
                                  (dir_ / "DOOR32.SYS" / "out").string() + "'");
  EXPECT_EQ(status, 1);
  const std::string errors = read(dir_ / "err.txt");
  EXPECT_NE(errors.find("DOOR32.SYS/out: Not a directory"), std::string::npos) << errors;
  // The library's own exception text opens with "filesystem error"; that raw form must not reach
  // the sysop.
  EXPECT_EQ(errors.find("filesystem error"), std::string::npos) << errors;
}

TEST_F(Bridge, ADropFileUnderAnotherNameIsReadByTypeOrByContent) {
  write("caller.txt", joined({"2", "7", "19200", "BBS", "1", "Jane Roe", "", "10", "30", "1", "2"}));
  write("odd.def", door_sys(52, {{1, "COM0:"}, {10, "Rick Greer"}, {19, "60"}, {20, "GR"}}));
  struct Reading {
    std::string options;
    int status;
    const char* says;  // the line printed, or words on the standard error
  };
  // The quote opened before the folder stays open here; each row adds the file's name and the
  // closing quote.
  const std::string from = "--dir '" + (dir_ / "out").string() + "' --from '" + dir_.string() + "/";
  for (const Reading& c :
       {Reading{from + "caller.txt' --type door32", 0, "telnet:7\n"},
        Reading{from + "caller.txt'", 0, "telnet:7\n"}, Reading{from + "odd.def'", 0, "local\n"},
        Reading{from + "caller.txt' --type dorinfo", 1, "line 4"},
        Reading{from + "caller.txt' --type chain", 2, "--type is door32, doorsys, dorinfo or bbsdev"},
        Reading{from + "missing.txt'", 1, "missing.txt: no such file"},
        Reading{from + "nowhere/DOOR.SYS'", 1, "DOOR.SYS: no such file"}}) {
    SCOPED_TRACE(c.options);
    const auto [line, status] = run(c.options);
    EXPECT_EQ(status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(line, c.says) << read(dir_ / "err.txt");
    } else {
      EXPECT_NE(read(dir_ / "err.txt").find(c.says), std::string::npos) << read(dir_ / "err.txt");
    }
  }
}

// A serial port at a rate no tty takes would fail the door at the line, with the caller
// watching: refused before a file is written, as the launcher refuses it.
TEST_F(Bridge, ASerialRateNoTtyTakesIsRefused) {
  // The two rows spoil one rate each: first the caller's with no lock set, then the lock with a
  // good caller's rate of 2400. Checking only one of the two rates would let the other row
  // through.
  for (const auto& [caller, locked] : {std::pair{"12345", ""}, {"2400", "99999"}}) {
    SCOPED_TRACE(std::string(caller) + " locked at " + locked);
    write("DOOR.SYS",
          door_sys(52, {{1, "COM1:"}, {2, caller}, {5, locked}, {10, "Rick Greer"}, {19, "30"}, {20, "GR"}}));
    const auto [line, status] =
        run("--from '" + (dir_ / "DOOR.SYS").string() + "' --dir '" + (dir_ / "out").string() + "'");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(line, "");
    EXPECT_NE(read(dir_ / "err.txt").find("which no tty takes"), std::string::npos) << read(dir_ / "err.txt");
    EXPECT_FALSE(fs::exists(dir_ / "out" / "PCBOARD.SYS"));
  }
}

// What stands in a drop file's place must not hold the host's door entry: a FIFO no
// host writes to, a device without end, a file far too long to be a drop file.
TEST_F(Bridge, SomethingThatIsNoDropFileIsRefusedAtOnce) {
  // Opening a FIFO to read normally blocks until someone opens it to write, and nobody does here.
  // It sits in a subfolder so that it can keep the name DOOR32.SYS, which tells the kind.
  const std::string fifo = (dir_ / "fifo" / "DOOR32.SYS").string();
  fs::create_directories(dir_ / "fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(dir_ / "device");
  // /dev/zero never ends and never yields a line end, so reading up to either would go on for
  // good.
  fs::create_symlink("/dev/zero", dir_ / "device" / "DOOR.SYS");
  write("DOOR32.SYS", joined({"2", "7", "19200", "BBS", "1", "Jane Roe" + std::string(100000, ' ')}));
  for (const std::string& file :
       {fifo, (dir_ / "device" / "DOOR.SYS").string(), (dir_ / "DOOR32.SYS").string()}) {
    SCOPED_TRACE(file);
    // timeout ends a pcbsetup that waits or reads on, which then has no status of its own.
    const auto [line, status] =
        run("--from '" + file + "' --dir '" + (dir_ / "out").string() + "'", "timeout -s KILL 10 ");
    // Status 1 shows that pcbsetup gave up by itself; one killed after 10 s would not return it.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(line, "");
    EXPECT_NE(read(dir_ / "err.txt").find(file), std::string::npos) << read(dir_ / "err.txt");
    EXPECT_FALSE(fs::exists(dir_ / "out" / "PCBOARD.SYS"));
  }
}

}  // namespace
