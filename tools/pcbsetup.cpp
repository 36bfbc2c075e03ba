// pcbsetup: stands in for PCBoard on a machine that has none. It writes the three files
// the door reads at start-up: the caller record PCBOARD.SYS, a PCBOARD.DAT whose lines 44
// and 45 name the port and the modem speed, and a door configuration file DOOR.CFG.
// DOOR.CFG names the other files relative to its own folder, so the door runs there.
// With --from it takes the caller from a host's drop file instead and prints the line.
#include <fcntl.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bbs/door_files.h"
#include "bbs/drop_file.h"
#include "bbs/pcboard_sys.h"
#include "platform/os/clock.h"
#include "platform/os/options.h"
#include "platform/os/refusal.h"
#include "platform/os/standard_options.h"
#include "platform/os/unique_fd.h"
#include "tools/node_folder.h"

namespace {

// Turns a command line, or the drop file of a host, into the files the door reads at start-up. The
// options are gathered in one struct, whose empty members mean "not given" until parse fills in
// those that have a default. From there main takes one of two ways: it reads and checks the drop
// file, writes the files and prints the caller's line, or it builds the caller record from the
// options and writes the three files itself. Both ways open the folder through the same step,
// which refuses one where a visit is running, and both write through its descriptor. Failures
// arrive in main as exceptions and become a message and an exit status.
struct Caller {
  bool help = false;
  std::string dir = ".";
  std::string first_name;  // empty: the first word of the full name
  std::string full_name;   // empty: the first name
  // Compared in lower case from here on; parse brings any other spelling of it to this form.
  std::string speed = "local";
  bool ansi = true;
  std::optional<bool> display;  // empty: the drop file's wish, else on
  int minutes = 60;
  // Kept apart from zero: when empty, the field in the record stays blank.
  std::optional<int> extra_minutes;
  bool fixed_speed = false;
  std::string port;  // empty: NONE for a local caller, COM1 otherwise
  // Kept as text, because it goes into PCBOARD.DAT as it was typed.
  std::string dte_speed = "19200";
  std::string accounts = "PLAYERS.DAT";
  std::string from;                      // a host's drop file, when the caller comes from one
  std::optional<bridge::DropKind> type;  // empty: the drop file's name or content tells
};

// The defaults told here are set in Caller and parse, and the name limits and ranges are checked
// there: change them together.
constexpr const char* usage_text =
    "usage: pcbsetup [options]\n"
    "Writes PCBOARD.SYS, PCBOARD.DAT and DOOR.CFG for one visit to the door.\n"
    "Run the door in the same folder: dicey DOOR.CFG\n"
    "   or: pcbsetup --from DROPFILE [--type door32|doorsys|dorinfo|bbsdev] [--dir DIR]\n"
    "                [--accounts PATH] [--no-display]\n"
    "Writes the same files for the caller of a host's DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or\n"
    "BBSDEV.DRP\n"
    "and prints the caller's line for DICEY_COM1 (fd:N, telnet:N, stdio, local or a device).\n"
    "Run the door with PCB=/DTE then: it opens the line at the speed PCBOARD.DAT names.\n"
    "\n"
    "  --from DROPFILE    the drop file the host wrote for this visit\n"
    "  --type KIND        read it as door32, doorsys, dorinfo or bbsdev whatever its name\n"
    "  --dir DIR          folder to write into (default: the current one)\n"
    "  --first NAME       caller's first name (default: first word of --name, or SYSOP)\n"
    "  --name NAME        caller's full name, e.g. \"JOHN DOE\" (default: the first name)\n"
    "  --speed SPEED      local, or the connection speed in bps, e.g. 2400 (default: local)\n"
    "  --ansi, --no-ansi  the caller's terminal takes ANSI colour (default: on)\n"
    "  --display, --no-display\n"
    "                     the sysop's screen shows the visit (default: on)\n"
    "  --minutes N        minutes the caller is allowed (default: 60)\n"
    "  --extra N          extra minutes on top (default: none)\n"
    "  --fixed-speed      ask the door to open the port at the --dte-speed\n"
    "  --port PORT        COM1, COM2 or NONE (default: NONE when local, else COM1)\n"
    "  --dte-speed BPS    fixed speed between PC and modem (default: 19200)\n"
    "  --accounts PATH    player account file named in DOOR.CFG (default: PLAYERS.DAT)\n"
    "  --help, -h         show this text\n"
    "  --version          show the version\n";

// A wrong command line; main shows it with a pointer to --help.
[[noreturn]] void usage_error(const std::string& message) {
  throw platform::wrong_use("pcbsetup", message);
}

// Takes no sign, blank or point, and an empty text is no number: "2400" passes, "-5" and "" do
// not.
bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Both bounds are allowed. The whole text must be used up, so "30x" is refused although 30 could
// be read from it, and a number too large for an int is refused through the error code.
int whole_number(std::string_view option, std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high)
    usage_error("--" + std::string(option) + " needs a whole number from " + std::to_string(low) + " to " +
                std::to_string(high) + ", not '" + std::string(text) + "'");
  return value;
}

// Changes the letters a to z and leaves other bytes alone, so the result does not depend on the
// locale.
std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Works in two stages: the loop collects the options, then come the checks and defaults that need
// all of them. When an option is repeated, the last one counts. Returns at once on --help, with
// the later checks undone, so main must look at the help flag before it uses anything else.
Caller parse(int argc, char** argv) {
  // These ids join a row of the grammar to its case in the switch. A new option needs both, and a
  // place in the test for caller options below if --from may go with it.
  enum Opt {
    dir = 1,
    first,
    name,
    speed,
    ansi,
    no_ansi,
    display,
    no_display,
    minutes,
    extra,
    fixed,
    port,
    dte,
    accounts,
    from,
    type,
    help
  };
  // The trailing true marks an option that takes a value.
  const platform::OptionGrammar grammar{{
      {dir, {"--dir"}, true},
      {first, {"--first"}, true},
      {name, {"--name"}, true},
      {speed, {"--speed"}, true},
      {ansi, {"--ansi"}},
      {no_ansi, {"--no-ansi"}},
      {display, {"--display"}},
      {no_display, {"--no-display"}},
      {minutes, {"--minutes"}, true},
      {extra, {"--extra"}, true},
      {fixed, {"--fixed-speed"}},
      {port, {"--port"}, true},
      {dte, {"--dte-speed"}, true},
      {accounts, {"--accounts"}, true},
      {from, {"--from"}, true},
      {type, {"--type"}, true},
      {help, {"--help"}},
  }};
  Caller c;
  bool caller_options = false;      // an option that --from would contradict
  std::optional<std::string> word;  // said once every option has been read
  for (const platform::Argument& a : platform::read_arguments(argc, argv, grammar)) {
    if (a.kind == platform::Argument::Kind::word) {
      // Only the first stray word is kept, and it is reported after the loop, so an unknown option
      // or --help further on is answered before it.
      if (!word) word = a.value;
      continue;
    }
    if (a.kind != platform::Argument::Kind::option)
      usage_error("unknown option or missing value: " + a.written);
    const std::string& arg = a.value;
    const int opt = a.id;
    // Names the options that may go with --from; any other counts as describing the caller, and so
    // does a new one until it is added here.
    if (opt != dir && opt != accounts && opt != from && opt != type && opt != help && opt != display &&
        opt != no_display)
      caller_options = true;
    switch (opt) {
      case dir:
        c.dir = arg;
        break;
      case first:
        c.first_name = arg;
        break;
      case name:
        c.full_name = arg;
        break;
      case speed:
        c.speed = arg;
        break;
      case ansi:
        c.ansi = true;
        break;
      case no_ansi:
        c.ansi = false;
        break;
      case display:
        c.display = true;
        break;
      case no_display:
        c.display = false;
        break;
      // A day at most: the door measures its time within one wrap of midnight.
      case minutes:
        c.minutes = whole_number("minutes", arg, 0, 1440);
        break;
      case extra:
        // May be negative. The range also fits the 16-bit number the record stores.
        c.extra_minutes = whole_number("extra", arg, -1440, 1440);
        break;
      case fixed:
        c.fixed_speed = true;
        break;
      case port:
        // Upper case here lets "com2" pass the comparison with COM2 further down.
        c.port = upper(arg);
        break;
      case dte:
        c.dte_speed = arg;
        break;
      case accounts:
        c.accounts = arg;
        break;
      case from:
        c.from = arg;
        break;
      case type:
        try {
          // An unknown kind is turned into a usage error, so it ends like any other wrong option
          // and not like a drop file that could not be read.
          c.type = bridge::drop_kind_named(arg);
        } catch (const bridge::DropFileError& e) {
          usage_error(e.what());
        }
        break;
      case help:
        c.help = true;
        return c;
    }
  }
  if (word) usage_error("unexpected argument: " + *word);
  if (!c.from.empty() && caller_options)
    usage_error(
        "--from takes the caller from the drop file; only --type, --dir, --accounts and --display or "
        "--no-display go with it");
  if (c.type && c.from.empty()) usage_error("--type tells how to read the drop file of --from");

  // The order matters: the full name is settled first, then the first name is cut from it. With
  // neither given both are SYSOP; with --first JOHN alone both are JOHN; with --name "JOHN Q
  // PUBLIC" alone the first name is JOHN. A name without a space is taken whole.
  if (c.full_name.empty()) c.full_name = c.first_name.empty() ? "SYSOP" : c.first_name;
  if (c.first_name.empty()) c.first_name = c.full_name.substr(0, c.full_name.find(' '));
  // The limits come from the record's field table, but the messages spell them out as 27 and 15,
  // so a change of width must be made in both. They are checked after the defaults, so a first
  // name cut from the full name is measured too.
  if (c.full_name.size() > door::sys_fields[door::sys::full_name].width)
    usage_error("--name holds at most 27 characters");
  if (c.first_name.size() > door::sys_fields[door::sys::first_name].width)
    usage_error("--first holds at most 15 characters");
  if (upper(c.speed) == "LOCAL") c.speed = "local";
  if (c.speed != "local" && !all_digits(c.speed)) usage_error("--speed is 'local' or a number of bps");
  // Must follow the step that brings the speed to "local", or "LOCAL" would be given COM1.
  if (c.port.empty()) c.port = c.speed == "local" ? "NONE" : "COM1";
  if (c.port != "COM1" && c.port != "COM2" && c.port != "NONE") usage_error("--port is COM1, COM2 or NONE");
  if (!all_digits(c.dte_speed)) usage_error("--dte-speed is a number of bps");
  if (c.accounts.empty()) usage_error("--accounts needs a file name");
  return c;
}

// Text and flags go in as characters, times and minutes as encoded numbers. What is not set here
// stays blank.
door::SysRecord caller_record(const Caller& c) {
  using namespace door;
  // Both values are two characters long, with a leading blank before the zero.
  const auto flag = [](bool on) { return on ? "-1" : " 0"; };
  SysRecord r;  // all blanks: the fields the door keeps but never reads stay harmless
  r.set_field(sys::display, flag(c.display.value_or(true)));
  // The field has room for four characters: 14400 is written "1440", as PCBoard does.
  r.set_field(sys::speed, c.speed == "local" ? "LOCA" : c.speed.substr(0, 4));
  r.set_field(sys::full_name, c.full_name);
  r.set_field(sys::first_name, c.first_name);
  r.set_field(sys::graphics, flag(c.ansi));
  // The clock is read while the record is built, so the visit starts when pcbsetup runs.
  r.set_raw(sys::logon_time,
            encode_ieee_single(bridge::single_at_or_below(platform::SystemClock().seconds_since_midnight())));
  // The record counts seconds: 60 minutes become 3600, and the most allowed, 1440, becomes 86400,
  // which a float holds exactly.
  r.set_raw(sys::time_allowed, encode_ieee_single(static_cast<float>(c.minutes * 60)));
  // Without --extra nothing is written, as the door would read a zero as a number and not as
  // "none".
  if (c.extra_minutes) r.set_raw(sys::extra_minutes_1, encode_int16(*c.extra_minutes));
  r.set_field(sys::fixed_speed, flag(c.fixed_speed));
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  // An answer here ends the run with its status before the other options are parsed or a folder is
  // made.
  if (const auto answered = platform::answer_standard_option(argc, argv, "pcbsetup", usage_text))
    return *answered;
  try {
    const Caller c = parse(argc, argv);
    if (c.help) return platform::answer(usage_text);
    const std::filesystem::path dir(c.dir);
    // Makes the folder, with any missing parents, opens it and refuses it when a visit holds its
    // lock. It is a function so that each way can call it late: with --from the drop file has been
    // read and checked by then, and a bad one leaves no new folder behind.
    const auto open_dir = [&] {
      std::filesystem::create_directories(dir);
      platform::UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (!fd) throw std::runtime_error("cannot open " + dir.string() + ": " + std::strerror(errno));
      // The files of a visit still running there stay as they are.
      if (bridge::node_in_use(dir))
        throw std::runtime_error(dir.string() + " is in use: a visit runs in it; give another --dir");
      return fd;
    };
    if (!c.from.empty()) {
      const bridge::DropCaller caller = bridge::read_drop_file(c.from, c.type);
      if (caller.line.empty())
        throw std::runtime_error(c.from +
                                 " line 2: a negative comm handle names no line; the host keeps the "
                                 "caller itself: run dicey-launch with --stdio or --connect HOST:PORT");
      // The answer is the problem in words, and an empty one means there is none.
      if (const std::string problem = bridge::rate_problem(caller); !problem.empty())
        throw std::runtime_error(c.from + ": " + problem);
      // The door may run in any folder, so DOOR.CFG names the record by its full path.
      const bridge::DoorFileNames names{(std::filesystem::absolute(dir) / "PCBOARD.SYS").string(),
                                        c.accounts};
      // The descriptor is a temporary that lives until this whole statement ends, so it stays open
      // while the files are written. The display follows the command line first, then the drop
      // file, and is on when neither says.
      bridge::write_door_files(caller, open_dir().get(), names,
                               c.display.value_or(caller.display.value_or(true)));
      // Printed after the files are written, so a script that reads the line gets it only when
      // they are in place.
      std::cout << caller.line << "\n";
      return 0;
    }
    // Held in a variable because three separate writes use it.
    const platform::UniqueFd dir_fd = open_dir();
    bridge::write_file_at(dir_fd.get(), "PCBOARD.SYS", caller_record(c).bytes());
    bridge::write_file_at(dir_fd.get(), "PCBOARD.DAT",
                          bridge::system_file("PCBoard stand-in system file", c.port, c.dte_speed));
    // The port here must be the one written to PCBOARD.DAT above. The record is named without a
    // folder, since the door is run in this one.
    bridge::write_file_at(dir_fd.get(), "DOOR.CFG", bridge::door_config(c.port, "PCBOARD.SYS", c.accounts));
    return 0;
  } catch (const platform::Refusal& refusal) {
    return platform::told(refusal);
  } catch (const std::filesystem::filesystem_error& e) {
    // This handler has to stand before the one for std::exception, from which filesystem_error
    // derives, or its shorter message with the path would never be used.
    return platform::told({1, "pcbsetup: " + e.path1().string() + ": " + e.code().message() + "\n"});
  } catch (const std::exception& e) {
    return platform::told({1, "pcbsetup: " + std::string(e.what()) + "\n"});
  }
}
