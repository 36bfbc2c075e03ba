// Visits from a BBSDEV.DRP as ENiGMA writes it (CRLF, UTF-8) under dicey-launch: on the
// standard streams through BBSDEV_DRP, on an inherited socket, to a deadline a few
// seconds off, with the host's display wish against the sysop's, and files refused.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e/door_process.h"
#include "e2e/launched_door.h"
#include "e2e/vterm_screen.h"
#include "platform/os/unique_fd.h"
#include "platform/text/utf8_text.h"

namespace {

using platform::UniqueFd;

// The door prints this once it is ready for the caller's next answer, so reading up to it paces
// each visit: keys go out only after it has been seen.
const std::string prompt = "Select Bet  or  (?)  > ";
const std::string leaving = "Leaving The DICEY table...";

// Formats with gmtime_r, so the Z at the end holds whatever time zone the test runs in. The text
// is 20 characters, which with its terminator fits the buffer of 32.
std::string utc_text(std::time_t at) {
  std::tm utc{};
  ::gmtime_r(&at, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// The defaults make a file that the door serves, so each test sets just the fields it is about.
// The fields are kept as plain text, unchecked, which lets the refusal test write values the door
// turns away.
struct Drop {
  std::string connection = "stdio";
  std::string parameter;
  std::string alias = "Nightshade";
  std::string user_key = "550e8400-e29b-41d4-a716-446655440000";
  // Worked out afresh for each Drop, an hour ahead, so that a visit does not run out of time
  // unless a test sets a nearer deadline.
  std::string deadline = utc_text(std::time(nullptr) + 3600);
  std::string charset = "UTF-8";
  std::string display = "N";

  std::string text() const {
    const std::vector<std::string> lines = {
        "1.0",       connection,  parameter, alias,    user_key, "80",    "25",
        "Y",         "N",         "",        deadline, charset,  "en-US", "ENiGMA 1/2 0.0.14-beta",
        "Tallowood", "Night Owl", "30",      "3",      display};
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  }
};

// Reads the names straight from the door's saved records of 45 bytes, each opening with a name
// padded to 25. Being a set, it hides a name stored twice, so a test that cares about the number
// of records must check the file's size as well.
std::set<std::string> players(const e2e::DoorHome& home) {
  const std::string bytes = home.dir().read("PLAYERS.DAT");
  std::set<std::string> names;
  // A record cut short at the end is left out: 90 bytes give records at 0 and 45, while 89 bytes
  // give just the one at 0.
  for (std::size_t at = 0; at + 45 <= bytes.size(); at += 45) {
    std::string name = bytes.substr(at, 25);
    // For a name of nothing but spaces the search returns npos, and npos + 1 wraps to 0, so the
    // whole name is erased and an empty one goes into the set.
    name.erase(name.find_last_not_of(' ') + 1);
    names.insert(name);
  }
  return names;
}

// Both ends start out owned by the test. After starting the door a test resets its own copy of the
// door's end; while that copy stayed open, the caller's end could not see the line close when the
// door exits.
struct SocketPair {
  UniqueFd caller;
  UniqueFd door;
  SocketPair() {
    int pair[2];
    // EXPECT, because the ASSERT macros return from the function they are in and cannot be used in
    // a constructor.
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    caller.reset(pair[0]);
    door.reset(pair[1]);
  }
};

// Compares the whole NAME=value entry, so DICEY_COM1=fd:5 is not satisfied by fd:50.
bool has(const std::vector<std::string>& env, const std::string& entry) {
  return std::find(env.begin(), env.end(), entry) != env.end();
}

TEST(BbsdevVisit, StandardStreamsFromTheFileBbsdevDrpNames) {
  e2e::DoorHome home;
  std::filesystem::create_directory(home.dir().file("drops"));
  // The name differs from BBSDEV.DRP and no path is given on the command line below, so the door
  // can learn of this file only through the variable.
  home.dir().write("drops/node3.drp", Drop{}.text());
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const UniqueFd master_fd(master);
  e2e::LaunchedDoor door;
  e2e::LaunchedDoor::Setup setup;
  setup.tty = slave;
  setup.env = {"BBSDEV_DRP=" + home.dir().file("drops/node3.drp")};
  door.start({"--home", home.path()}, setup);
  ::close(slave);

  std::string seen = e2e::read_until(master, prompt);
  EXPECT_NE(seen.find("In Your Wallet"), std::string::npos) << door.errors();
  // The host's wish: the sysop's display off; the node is the file's.
  EXPECT_EQ(home.dir().read("node3/PCBOARD.SYS").substr(0, 2), " 0");
  e2e::send(master, "t\r");
  seen += e2e::read_until(master, prompt);
  e2e::send(master, "q\r");
  seen += e2e::read_until(master, leaving);
  EXPECT_EQ(door.wait_exit(), 0) << door.errors();
  // UTF-8, as the file asks: a die's corners in their Unicode glyphs.
  for (const char* glyph : {"\u250c", "\u2510", "\u2514", "\u2518"})
    EXPECT_NE(seen.find(glyph), std::string::npos) << glyph;
  // The file says Nightshade; the door stores names in capitals.
  EXPECT_EQ(players(home), std::set<std::string>{"NIGHTSHADE"});
}

TEST(BbsdevVisit, AnInheritedSocketWithTheSysopsDisplayOption) {
  e2e::DoorHome home;
  Drop drop;
  drop.connection = "socket";
  drop.parameter = "5";
  drop.display = "Y";
  home.dir().write("BBSDEV.DRP", drop.text());
  SocketPair line;
  e2e::LaunchedDoor door;
  // The file wishes the display on and the option turns it off, so the " 0" checked in PCBOARD.SYS
  // below shows that the option won.
  door.start({"--home", home.path(), "--no-display", home.dir().file("BBSDEV.DRP")}, {line.door.get()});
  line.door.reset();

  const std::string opening = e2e::read_until(line.caller.get(), prompt);
  EXPECT_NE(opening.find("In Your Wallet"), std::string::npos) << door.errors();
  EXPECT_EQ(opening.find('\xff'), std::string::npos);  // the host speaks the protocol: no telnet here
  EXPECT_TRUE(has(door.door_environment(), "DICEY_COM1=fd:5"));
  EXPECT_TRUE(has(door.door_environment(), "DICEY_CHARSET=utf-8"));
  EXPECT_TRUE(has(door.door_environment(), "DICEY_SCREEN=80x25"));
  EXPECT_EQ(home.dir().read("node3/PCBOARD.SYS").substr(0, 2), " 0");
  e2e::send(line.caller.get(), "q\r");
  EXPECT_NE(e2e::read_until(line.caller.get(), leaving).find(leaving), std::string::npos);
  EXPECT_EQ(door.wait_exit(), 0) << door.errors();
  EXPECT_EQ(players(home), std::set<std::string>{"NIGHTSHADE"});
}

// Fifteen seconds to the host's deadline: in whole minutes the door would have either
// none (the visit over at once, never warned) or a full one (the caller still playing
// when the host cuts the line). To the second, the one-minute warning comes, then the
// expiry, and the wallet is saved and the door gone before the deadline.
TEST(BbsdevVisit, TheVisitEndsBeforeTheHostsDeadlineWithTheWalletSaved) {
  e2e::DoorHome home;
  // Kept as a number as well as text, so the same instant goes into the drop file and into the
  // comparison after the door has gone.
  const std::time_t deadline = std::time(nullptr) + 15;
  Drop drop;
  drop.connection = "socket";
  drop.parameter = "5";
  drop.deadline = utc_text(deadline);
  drop.charset = "IBM437";
  home.dir().write("BBSDEV.DRP", drop.text());
  SocketPair line;
  e2e::LaunchedDoor door;
  door.start({"--home", home.path(), home.dir().file("BBSDEV.DRP")}, {line.door.get()});
  line.door.reset();

  // A bet placed in the time there is: the wallet saved at the end is without its stake.
  std::string seen = e2e::read_until(line.caller.get(), prompt);
  // The first answer picks the bet and the second its amount: 10 from a new player's 3000 leaves
  // 2990.
  e2e::send(line.caller.get(), "d\r10\r");
  // The longer limit outlasts the fifteen seconds to the deadline, as the door sends this text
  // only once the time is up.
  seen += e2e::read_until(line.caller.get(), leaving, 30);
  const auto warned = seen.find("CAUTION: [1] minute remaining before time expires ...");
  const auto expired = seen.find("Sorry but your time has expired!");
  // Both must be found before their order is compared: npos is the largest value, so a missing
  // expiry would otherwise pass as coming after the warning.
  ASSERT_NE(warned, std::string::npos) << seen;
  ASSERT_NE(expired, std::string::npos) << seen;
  EXPECT_LT(warned, expired);
  EXPECT_EQ(door.wait_exit(30), 0) << door.errors();
  EXPECT_LT(std::time(nullptr), deadline);
  EXPECT_EQ(players(home), std::set<std::string>{"NIGHTSHADE"});
  // The wallet follows the 25-byte name as a little-endian IEEE single: 0x453AE000 is 1.4599609375
  // x 2048 = 2990. The length is spelled out because the first byte is zero and would end a C
  // string at once.
  EXPECT_EQ(home.dir().read("PLAYERS.DAT").substr(25, 4), std::string("\x00\xe0\x3a\x45", 4));  // 2990
}

// A caller whose terminal shows neither code page 437 nor UTF-8: from a BBSDEV.DRP's
// US-ASCII, or for any drop file by --charset.
TEST(BbsdevVisit, AnAsciiCallerSeesTheDiceInAscii) {
  struct Case {
    const char* file;
    std::string text;
    std::vector<std::string> options;
  };
  Drop drop;
  drop.connection = "socket";
  drop.parameter = "5";
  drop.charset = "US-ASCII";
  // The second line names the same descriptor 5 as the other case. The 0x89 in the caller's name
  // is above 127, so the name too must be turned into ASCII before it is shown.
  const std::string door32 = "1\r\n5\r\n38400\r\nTest BBS\r\n1\r\nZo\x89 Roe\r\n\r\n20\r\n30\r\n1\r\n3\r\n";
  for (const Case& c :
       {Case{"BBSDEV.DRP", drop.text(), {}}, Case{"DOOR32.SYS", door32, {"--charset", "us-ascii"}}}) {
    SCOPED_TRACE(c.file);
    e2e::DoorHome home;
    home.dir().write(c.file, c.text);
    SocketPair line;
    e2e::LaunchedDoor door;
    std::vector<std::string> args = {"--home", home.path()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(home.dir().file(c.file));
    door.start(args, {line.door.get()});
    line.door.reset();
    std::string seen = e2e::read_until(line.caller.get(), prompt);
    e2e::send(line.caller.get(), "t\r");
    seen += e2e::read_until(line.caller.get(), prompt);
    e2e::send(line.caller.get(), "q\r");
    seen += e2e::read_until(line.caller.get(), leaving);
    EXPECT_EQ(door.wait_exit(), 0) << door.errors();
    for (const char ch : seen) {
      // Where char is signed, a byte such as 0x89 is negative and would never exceed 127 without
      // the cast. Adding 0 makes the message print a number instead of a raw character, and one
      // such byte is enough to report.
      if (static_cast<unsigned char>(ch) > 127) {
        ADD_FAILURE() << "byte " << (static_cast<unsigned char>(ch) + 0) << " in " << seen;
        break;
      }
    }
    // A die's top and bottom edges, and its sides.
    EXPECT_NE(seen.find(" +-------+"), std::string::npos) << seen;
    EXPECT_NE(seen.find(" |"), std::string::npos) << seen;
    EXPECT_NE(seen.find("\x1b[1;33;40m"), std::string::npos);  // ANSI untouched
  }
}

// Each character set a host may ask for, as the caller's terminal draws it: libvterm
// reads UTF-8, so code page 437 reaches it as a terminal of that code page shows it.
TEST(BbsdevVisit, EachCharacterSetDrawsTheDiceOnTheCallersScreen) {
  const struct {
    const char* charset;
    // Says whether the door's bytes must be turned into UTF-8 before libvterm gets them; the other
    // two sets are fed as they come.
    bool cp437_terminal;
    const char* top;
    const char* side;
    const char* bottom;
  } cases[] = {
      {"IBM437", true, "\u250c\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2510", "\u2502",
       "\u2514\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2518"},
      {"UTF-8", false, "\u250c\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2510", "\u2502",
       "\u2514\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2518"},
      {"US-ASCII", false, "+-------+", "|", "+-------+"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset);
    Drop drop;
    drop.connection = "socket";
    drop.parameter = "5";
    drop.charset = c.charset;
    e2e::DoorHome home;
    home.dir().write("BBSDEV.DRP", drop.text());
    SocketPair line;
    e2e::LaunchedDoor door;
    door.start({"--home", home.path(), home.dir().file("BBSDEV.DRP")}, {line.door.get()});
    line.door.reset();
    e2e::read_until(line.caller.get(), prompt);
    e2e::send(line.caller.get(), "t\r");
    // Only the output of the throw is kept for the screen; the opening was read and dropped, so
    // the die found below comes from this throw.
    const std::string throw_seen = e2e::read_until(line.caller.get(), prompt);
    e2e::send(line.caller.get(), "q\r");
    e2e::read_until(line.caller.get(), leaving);
    EXPECT_EQ(door.wait_exit(), 0) << door.errors();

    e2e::VtermScreen screen(80, 25);
    screen.feed("\f");
    screen.feed(c.cp437_terminal ? platform::cp437_to_utf8(throw_seen) : throw_seen);
    const int top = screen.row_of(c.top);
    ASSERT_GE(top, 0) << screen.text();
    // This is a byte offset into the row's UTF-8 text, not a screen column: a box glyph takes
    // three bytes. The rows of a die can be compared by it as long as what stands to its left
    // takes the same number of bytes on each.
    const std::size_t column = screen.row(top).find(c.top);
    // A die is five rows high: its top edge, three rows with sides, and its bottom edge at top +
    // 4.
    for (int row = top + 1; row < top + 4; ++row) {
      // The search begins at the die's left edge, so a match further right gives a different
      // offset and fails, and so does a missing side.
      EXPECT_EQ(screen.row(row).find(c.side, column), column) << row << "\n" << screen.text();
    }
    EXPECT_EQ(screen.row(top + 4).find(c.bottom), column) << screen.text();
  }
}

// One visit on an inherited socket that quits at once: what the caller saw, and the
// door's environment.
struct QuickVisit {
  std::string seen;
  std::vector<std::string> env;
};

// Works on a copy of the drop, overriding only the connection and its parameter. The home belongs
// to the test, so a second visit with the same one finds the players' file that the first left
// behind.
QuickVisit quick_visit(const e2e::DoorHome& home, const Drop& drop,
                       const std::vector<std::string>& env = {}) {
  Drop on_socket = drop;
  on_socket.connection = "socket";
  on_socket.parameter = "5";
  home.dir().write("BBSDEV.DRP", on_socket.text());
  SocketPair line;
  e2e::LaunchedDoor door;
  e2e::LaunchedDoor::Setup setup{line.door.get()};
  setup.env = env;
  door.start({"--home", home.path(), home.dir().file("BBSDEV.DRP")}, setup);
  line.door.reset();
  QuickVisit visit;
  visit.seen = e2e::read_until(line.caller.get(), prompt);
  // Taken while the door waits at its prompt, before the q that ends it.
  visit.env = door.door_environment();
  e2e::send(line.caller.get(), "q\r");
  visit.seen += e2e::read_until(line.caller.get(), leaving);
  EXPECT_EQ(door.wait_exit(), 0) << door.errors();
  return visit;
}

// Builds one 45-byte record: 25 of name, 4 of wallet, and 16 of date with padding. A name longer
// than 25 would be cut by the resize.
std::string player_record(const std::string& name, const std::string& wallet_bytes) {
  std::string bytes = name;
  bytes.resize(25, ' ');
  return bytes + wallet_bytes + "01-02-1996      ";
}

// The host's user key finds the caller's wallet after the alias changed there, and the
// record takes the new name; a visit without a key finds by name and leaves no map.
TEST(BbsdevVisit, ACallerRenamedOnTheHostKeepsTheirWalletByTheUserKey) {
  // 0x45870800 as a little-endian single is 1.054931640625 x 4096 = 4321, an amount that cannot be
  // mistaken for a new player's 3000.
  const std::string wallet_4321("\x00\x08\x87\x45", 4);
  e2e::DoorHome home;
  // The record is there before any visit brings a key, so the first visit has to find it by name
  // and tie the key to it.
  home.dir().write("PLAYERS.DAT", player_record("ALICE", wallet_4321));
  Drop drop;
  drop.alias = "Alice";
  drop.user_key = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
  const QuickVisit first = quick_visit(home, drop);
  EXPECT_NE(first.seen.find("In Your Wallet  > $\x1b[1;31;40m4321"), std::string::npos) << first.seen;
  EXPECT_TRUE(has(first.env, "DICEY_USER_KEY=7c9e6679-7425-40de-944b-e07fc1f90ae7"));

  // The key stays as it was and only the alias changes, so a lookup by name would miss the record
  // and show 3000.
  drop.alias = "Alicia";
  const QuickVisit renamed = quick_visit(home, drop);
  EXPECT_NE(renamed.seen.find("In Your Wallet  > $\x1b[1;31;40m4321"), std::string::npos) << renamed.seen;
  EXPECT_EQ(players(home), std::set<std::string>{"ALICIA"});
  // Exactly one record: had the door added Alicia beside Alice, the file would be 90 bytes.
  EXPECT_EQ(home.dir().read("PLAYERS.DAT").size(), 45u);

  // No key, and a stale one in the host's own environment is not passed on.
  e2e::DoorHome plain;
  Drop keyless;
  keyless.user_key = "";
  const QuickVisit without = quick_visit(plain, keyless, {"DICEY_USER_KEY=7c9e6679"});
  EXPECT_NE(without.seen.find("In Your Wallet  > $\x1b[1;31;40m3000"), std::string::npos) << without.seen;
  // Looks for the variable with any value at all, so an empty one passed on would fail too.
  EXPECT_FALSE(std::any_of(without.env.begin(), without.env.end(),
                           [](const std::string& e) { return e.starts_with("DICEY_USER_KEY="); }));
  EXPECT_EQ(players(plain), std::set<std::string>{"NIGHTSHADE"});
  EXPECT_FALSE(std::filesystem::exists(plain.dir().file("PLAYERS.KEY")));
}

TEST(BbsdevVisit, TheHostsDisplayWishGivesWayToTheSysopsOption) {
  e2e::DoorHome home;
  struct Case {
    std::string wish;
    std::vector<std::string> option;
    const char* shown;
  };
  // The first two cases have no option and the file's wish holds; in the last two the option
  // contradicts the wish and wins.
  for (const Case& c :
       {Case{"Y", {}, "display: on\n"}, Case{"N", {}, "display: off\n"},
        Case{"N", {"--display"}, "display: on\n"}, Case{"Y", {"--no-display"}, "display: off\n"}}) {
    Drop drop;
    drop.display = c.wish;
    home.dir().write("BBSDEV.DRP", drop.text());
    std::vector<std::string> args = {"--home", home.path(), "--check"};
    args.insert(args.end(), c.option.begin(), c.option.end());
    args.push_back(home.dir().file("BBSDEV.DRP"));
    e2e::LaunchedDoor door;
    door.start(args, {});
    EXPECT_EQ(door.wait_exit(), 0) << door.errors();
    EXPECT_NE(door.output().find(c.shown), std::string::npos) << c.wish << ": " << door.output();
  }
}

TEST(BbsdevVisit, CheckShowsWhatTheFileGave) {
  e2e::DoorHome home;
  Drop drop;
  drop.alias = "Zo\u00eb \u00a2ent";  // code page 437's 0x89 and 0x9B, a CSI to an 8-bit terminal
  // An offset of +01:00 is an hour ahead of UTC, so 03:04:05 here has to be shown as 02:04:05Z.
  drop.deadline = "2030-01-02T03:04:05+01:00";
  home.dir().write("BBSDEV.DRP", drop.text());
  e2e::LaunchedDoor door;
  door.start({"--home", home.path(), "--check", home.dir().file("BBSDEV.DRP")}, {});
  EXPECT_EQ(door.wait_exit(), 0) << door.errors();
  const std::string shown = door.output();
  // Only the ASCII letters are put in capitals, so the ë stays small; the first name ends at the
  // space.
  EXPECT_NE(shown.find("caller:  ZO\u00eb \u00a2ENT (first name ZO\u00eb), ANSI colour, UTF-8\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("ends by 2030-01-02T02:04:05Z\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("screen:  80x25\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("key:     550e8400-e29b-41d4-a716-446655440000\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("line:    stdio\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("node:    3 in "), std::string::npos) << shown;
  // In UTF-8 the cent sign is the bytes C2 A2, so a 0x9B in the output could only be the code
  // page's byte let through raw.
  EXPECT_EQ(shown.find('\x9b'), std::string::npos) << shown;
}

TEST(BbsdevVisit, AFileTheDoorCannotServeStartsNoDoor) {
  e2e::DoorHome home;
  Drop fossil;
  fossil.connection = "fossil";
  fossil.parameter = "1";
  // Each bad file has a folder to itself, as all of them bear the name BBSDEV.DRP.
  for (const char* dir : {"fossil", "ascii"}) std::filesystem::create_directory(home.dir().file(dir));
  home.dir().write("fossil/BBSDEV.DRP", fossil.text());
  Drop latin;
  latin.charset = "ISO-8859-1";
  home.dir().write("ascii/BBSDEV.DRP", latin.text());
  std::filesystem::create_directory(home.dir().file("key"));
  Drop spaced;
  spaced.user_key = "user 7";
  home.dir().write("key/BBSDEV.DRP", spaced.text());
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    const char* says;
  };
  // Each case expects a message naming the line or variable at fault. The third points at a file
  // that exists, but by a relative path, and the complaint must be about the path, not about that
  // file's character set.
  for (const Case& c : {
           Case{{home.dir().file("fossil/BBSDEV.DRP")},
                {},
                "BBSDEV.DRP line 2: connection fossil is not served"},
           Case{{"--type", "bbsdev", home.dir().file("ascii/BBSDEV.DRP")},
                {},
                "line 12: character set \"ISO-8859-1\""},
           Case{{}, {"BBSDEV_DRP=ascii/BBSDEV.DRP"}, "BBSDEV_DRP needs the drop file's absolute path"},
           Case{{home.dir().file("key/BBSDEV.DRP")}, {}, "line 5: the user key \"user 7\" is not"},
       }) {
    std::vector<std::string> args = {"--home", home.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    e2e::LaunchedDoor door;
    e2e::LaunchedDoor::Setup setup;
    setup.env = c.env;
    door.start(args, setup);
    EXPECT_NE(door.wait_exit(5), 0) << c.says;
    EXPECT_NE(door.errors().find(c.says), std::string::npos) << door.errors();
  }
  // Checked once after all four refusals: none of them may have left a players' file or the folder
  // of node 3, which the files name.
  EXPECT_FALSE(home.dir().exists("PLAYERS.DAT"));
  EXPECT_FALSE(home.dir().exists("node3"));
}

}  // namespace
