// Hosts differ in the small things: line ends, trailing blanks, files cut short after
// the last field they fill, names in any case. Only the fields the door needs are read;
// a missing name or comm field is refused with the line it should have been on.
#include "bbs/drop_file.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <vector>

#include "bbs/bbsdev_drop.h"
#include "platform/files/text_reader.h"
#include "platform/os/unique_fd.h"
#include "platform/text/outside_text.h"

namespace bridge {
namespace {

namespace fs = std::filesystem;

// Far more than the 52 lines of the longest drop file, even with every field padded.
constexpr std::size_t longest_drop_file = 64 * 1024;

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// A message quotes the host's text: a control code in it is shown as ^@, ^[ and so on,
// so that a NUL does not cut the message short nor an ESC reach the sysop's terminal.
std::string visible(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) {
      shown += '^';
      shown += static_cast<char>(code ^ 0x40);
    } else {
      shown += c;
    }
  }
  return shown;
}

// The file's lines, counted from 1, each without its line end and outer blanks. A
// Ctrl-Z ends the text, as DOS editors left it.
class Lines {
 public:
  Lines(std::string_view text, std::string name) : name_(std::move(name)) {
    platform::TextReader reader{std::string(text)};
    while (!reader.at_end()) lines_.push_back(trimmed(reader.read_line()));
  }

  // Line n, or nothing when the file stops before it.
  std::optional<std::string> at(int n) const {
    if (n < 1 || static_cast<std::size_t>(n) > lines_.size()) return std::nullopt;
    return lines_[static_cast<std::size_t>(n) - 1];
  }
  std::string text(int n) const { return at(n).value_or(std::string()); }

  [[noreturn]] void refuse(int n, const std::string& what) const {
    throw DropFileError(visible(name_ + " line " + std::to_string(n) + ": " + what));
  }
  std::size_t count() const { return lines_.size(); }

 private:
  std::string name_;
  std::vector<std::string> lines_;
};

// The whole number at the start of `text` ("2400 BAUD,N,8,1" gives 2400), if any.
std::optional<long> leading_number(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    if (value < 100000000) value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

// A number field held to the rule of --node: a whole decimal number and nothing else
// (the blanks and CR a host pads it with are gone already), from `least` to `most`.
long whole_number(const Lines& lines, int n, const std::string& what, long least, long most) {
  std::string text = lines.text(n);
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
  const std::size_t digits_from = !text.empty() && text[0] == '-' ? 1 : 0;
  const std::string digits = text.substr(digits_from);
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
    lines.refuse(n, what + " \"" + text + "\" is not a whole number");
  const long value = (digits_from ? -1 : 1) * std::stol(digits);
  if (value < least || value > most)
    lines.refuse(n,
                 what + " " + text + " is not from " + std::to_string(least) + " to " + std::to_string(most));
  return value;
}

std::string speed_text(const std::string& text) {
  const auto value = leading_number(text);
  return value && *value > 0 ? std::to_string(*value) : std::string();
}

// A time left in minutes; a host that leaves it out gives the stand-in's hour.
int minutes_from(const Lines& lines, int n) {
  const auto text = lines.at(n);
  if (!text || text->empty()) return 60;
  return static_cast<int>(whole_number(lines, n, "minutes left", -999999999, 999999999));
}

// A name reaches the player file and the high rollers screen, which every caller's
// terminal is shown: it goes without control codes, so a name can neither clear nor
// retitle a screen. A "%" goes as well: the player file marks a free record by it.
std::string cleaned_name(std::string_view text) {
  return platform::without_controls(text, "%");
}

// The name as the door keeps it; empty when nothing printable was in it.
std::string name_text(std::string_view text) {
  std::string name = upper(trimmed(cleaned_name(text)));
  if (name.size() > 27) name = trimmed(name.substr(0, 27));  // PCBoard's full-name field
  return name;
}

void set_names(DropCaller& caller, const std::string& name) {
  caller.full_name = name;
  caller.first_name = name.substr(0, std::min<std::size_t>(name.find(' '), 15));
}

// The name from the real-name line, else the alias line (0: the form has none). A name
// of control codes alone is none: the door would keep a player without a name.
void names_from(DropCaller& caller, const Lines& lines, int real, int alias) {
  std::string name = name_text(lines.text(real));
  if (name.empty() && alias > 0) name = name_text(lines.text(alias));
  if (name.empty())
    lines.refuse(
        real, alias > 0 ? "no caller name, and no alias on line " + std::to_string(alias) : "no caller name");
  set_names(caller, name);
}

// A node line: nothing when the host does not say (0), else a node the launcher serves.
int node_from(const Lines& lines, int n) {
  if (lines.text(n).empty()) return 0;
  return static_cast<int>(whole_number(lines, n, "node", 1, most_node));
}

// A DOOR.SYS or DORINFO port line: COM0 (or 0, LOCAL) for a local caller, COMn for a
// serial port, STDIO for the standard streams, SOCKET:n or TELNET:n for an inherited
// telnet socket and FD:n or HANDLE:n for another inherited descriptor.
std::string port_line(const Lines& lines, int n) {
  const auto given = lines.at(n);
  if (!given || given->empty()) lines.refuse(n, "no comm port");
  std::string text = upper(*given);
  if (text.back() == ':') text.pop_back();
  const auto handle = [&](std::string_view prefix) -> std::optional<std::string> {
    if (!text.starts_with(prefix)) return std::nullopt;
    const std::string rest = text.substr(prefix.size());
    if (rest.empty() || rest.find_first_not_of("0123456789") != std::string::npos || rest.size() > 9)
      lines.refuse(n, "comm handle in \"" + *given + "\" is not a number");
    return std::to_string(std::stol(rest));
  };
  if (text == "LOCAL" || text == "COM0" || text == "0") return "local";
  if (text == "STDIO") return "stdio";
  for (const char* prefix : {"SOCKET:", "TELNET:"}) {
    if (auto h = handle(prefix)) return "telnet:" + *h;
  }
  for (const char* prefix : {"FD:", "HANDLE:"}) {
    if (auto h = handle(prefix)) return "fd:" + *h;
  }
  std::string digits = text.starts_with("COM") ? text.substr(3) : text;
  if (!digits.empty() && digits.size() <= 3 && digits.find_first_not_of("0123456789") == std::string::npos) {
    const int port = std::stoi(digits);
    return port == 0 ? "local" : "/dev/ttyS" + std::to_string(port - 1);
  }
  lines.refuse(n, "comm port \"" + *given + "\" is none this door knows");
}

DropCaller parse_door32(const Lines& lines) {
  DropCaller caller;
  const std::string type = lines.text(1);
  if (type != "0" && type != "1" && type != "2")
    lines.refuse(1, "comm type is not 0 (local), 1 (serial) or 2 (telnet)");
  if (type == "0") {
    caller.line = "local";
  } else {
    if (lines.text(2).empty()) lines.refuse(2, "no comm handle");
    const long handle = whole_number(lines, 2, "comm handle", -999999999, 999999999);
    // A negative handle: the host keeps the caller itself (its pty, or a port the door
    // connects back to), and the launcher is told which.
    if (handle >= 0) caller.line = (type == "1" ? "fd:" : "telnet:") + std::to_string(handle);
    caller.speed = speed_text(lines.text(3));
  }
  names_from(caller, lines, 6, 7);
  caller.minutes_left = minutes_from(lines, 9);
  // Emulation 0 is plain ASCII; ANSI, Avatar, RIP and Max Graphics terminals all take ANSI.
  const auto emulation = lines.at(10);
  caller.ansi = !emulation || emulation->empty() || leading_number(*emulation).value_or(1) != 0;
  caller.node = node_from(lines, 11);
  return caller;
}

DropCaller parse_door_sys(const Lines& lines) {
  DropCaller caller;
  caller.line = port_line(lines, 1);
  if (!caller.local()) {
    caller.speed = speed_text(lines.text(2));
    caller.locked_speed = speed_text(lines.text(5));
  }
  caller.node = node_from(lines, 4);
  names_from(caller, lines, 10, 36);  // the alias is only in the 52-line form
  caller.minutes_left = minutes_from(lines, 19);
  const std::string graphics = upper(lines.text(20));
  caller.ansi = graphics.empty() || graphics == "GR";
  return caller;
}

DropCaller parse_dorinfo(const Lines& lines, const std::string& name) {
  DropCaller caller;
  caller.line = port_line(lines, 4);
  if (!caller.local()) caller.speed = speed_text(lines.text(5));
  if (name_text(lines.text(7)).empty()) lines.refuse(7, "no caller name");
  set_names(caller, name_text(lines.text(7) + " " + lines.text(8)));
  // RBBS wrote 2 for ANSI, QuickBBS and its followers 1; 0 is plain ASCII.
  const auto graphics = lines.at(10);
  caller.ansi = !graphics || graphics->empty() || leading_number(*graphics).value_or(1) != 0;
  caller.minutes_left = minutes_from(lines, 12);
  // DORINFO1.DEF to DORINFO9.DEF, then DORINFOA.DEF for node 10 and on.
  const std::string file = upper(fs::path(name).filename().string());
  if (file.size() == 12) {
    const char n = file[7];
    caller.node = std::isdigit(static_cast<unsigned char>(n)) ? n - '0' : n - 'A' + 10;
  }
  return caller;
}

}  // namespace

bool name_caller(DropCaller& caller, std::string_view name) {
  const std::string kept = name_text(name);
  if (kept.empty()) return false;
  set_names(caller, kept);
  return true;
}

std::string visible_text(std::string_view text) {
  return visible(text);
}

DropKind drop_kind(std::string_view file_name) {
  const std::string name = upper(std::string(file_name));
  if (name == "DOOR32.SYS") return DropKind::door32;
  if (name == "DOOR.SYS") return DropKind::door_sys;
  if (name == "BBSDEV.DRP") return DropKind::bbsdev;
  if (name.starts_with("DORINFO") && name.ends_with(".DEF") && name.size() <= 12) {
    const bool numbered = name.size() == 11 || std::isalnum(static_cast<unsigned char>(name[7]));
    if (numbered) return DropKind::dorinfo;
  }
  throw DropFileError(std::string(file_name) +
                      ": not a drop file this door reads (DOOR32.SYS, DOOR.SYS, "
                      "DORINFOn.DEF or BBSDEV.DRP)");
}

namespace {

// How a kind is known to a sysop: its file's name, and its --type.
std::string kind_file_name(DropKind kind) {
  switch (kind) {
    case DropKind::door32:
      return "a DOOR32.SYS";
    case DropKind::door_sys:
      return "a DOOR.SYS";
    case DropKind::dorinfo:
      return "a DORINFOn.DEF";
    case DropKind::bbsdev:
      return "a BBSDEV.DRP";
  }
  return "";
}

std::string kind_option(DropKind kind) {
  switch (kind) {
    case DropKind::door32:
      return "door32";
    case DropKind::door_sys:
      return "doorsys";
    case DropKind::dorinfo:
      return "dorinfo";
    case DropKind::bbsdev:
      return "bbsdev";
  }
  return "";
}

}  // namespace

DropCaller parse_drop_file(DropKind kind, std::string_view text, const std::string& name) {
  const Lines lines(text, name);
  switch (kind) {
    case DropKind::door32:
      return parse_door32(lines);
    case DropKind::door_sys:
      return parse_door_sys(lines);
    case DropKind::dorinfo:
      return parse_dorinfo(lines, name);
    case DropKind::bbsdev:
      return parse_bbsdev(text, name, std::time(nullptr));
  }
  throw DropFileError(name + ": unknown kind of drop file");
}

DropKind drop_kind_named(std::string_view type) {
  const std::string name = upper(std::string(type));
  if (name == "DOOR32") return DropKind::door32;
  if (name == "DOORSYS") return DropKind::door_sys;
  if (name == "DORINFO") return DropKind::dorinfo;
  if (name == "BBSDEV") return DropKind::bbsdev;
  throw DropFileError("--type is door32, doorsys, dorinfo or bbsdev, not '" + visible(type) + "'");
}

DropKind drop_kind_of_text(std::string_view text, const std::string& name) {
  const Lines lines(text, name);
  const auto fits = [&](auto&& test) {
    try {
      return test();
    } catch (const DropFileError&) {
      return false;
    }
  };
  // DOOR32.SYS: eleven lines (fewer when cut short), a comm type and a handle.
  const bool door32 = fits([&] {
    const std::string type = lines.text(1);
    return lines.count() >= 9 && lines.count() <= 11 && (type == "0" || type == "1" || type == "2") &&
           leading_number(lines.text(2)).has_value();
  });
  // DOOR.SYS: 31 or 52 lines (some hosts add a few), the port on the first.
  const bool door_sys = fits([&] { return lines.count() >= 20 && !port_line(lines, 1).empty(); });
  // DORINFOn.DEF: thirteen lines, the port on the fourth, its rate in BAUD on the fifth.
  const bool dorinfo = fits([&] {
    return lines.count() >= 10 && lines.count() <= 15 && !port_line(lines, 4).empty() &&
           upper(lines.text(5)).find("BAUD") != std::string::npos;
  });
  if (door32 + door_sys + dorinfo == 1)
    return door32 ? DropKind::door32 : door_sys ? DropKind::door_sys : DropKind::dorinfo;
  throw DropFileError(visible(name) +
                      ": not named as a drop file this door reads (DOOR32.SYS, DOOR.SYS or DORINFOn.DEF), "
                      "and its content does not tell which: give --type door32, doorsys, dorinfo or bbsdev");
}

DropCaller read_drop_file(const std::string& path, std::optional<DropKind> kind) {
  fs::path found(path);
  std::error_code ec;
  if (!fs::exists(found, ec)) {
    const fs::path dir = found.has_parent_path() ? found.parent_path() : fs::path(".");
    const std::string wanted = found.filename().string();
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      if (::strcasecmp(entry.path().filename().c_str(), wanted.c_str()) == 0) {
        found = entry.path();
        break;
      }
    }
  }
  // Opened without waiting, so a FIFO in its place cannot hold the host's door entry.
  const platform::UniqueFd fd(::open(found.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    const int error = errno;
    throw DropFileError(path + ": " +
                        (error == ENOENT || error == ENOTDIR
                             ? std::string("no such file")
                             : std::string("cannot read it: ") + std::strerror(error)));
  }
  // A file under its own name is read as that name says, before a byte of it is read.
  std::optional<DropKind> named;
  try {
    named = drop_kind(found.filename().string());
  } catch (const DropFileError&) {
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) throw DropFileError(path + ": not a file");
  // A drop file is a few dozen short lines; anything this long is not one, and reading
  // it all (a link to /dev/zero, a runaway log) would only use up the memory.
  std::string text;
  char block[4096];
  for (;;) {
    const ssize_t n = ::read(fd.get(), block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw DropFileError(path + ": cannot read it: " + std::strerror(errno));
    if (n == 0) break;
    text.append(block, static_cast<std::size_t>(n));
    if (text.size() > longest_drop_file) throw DropFileError(path + ": too long for a drop file");
  }
  const DropKind chosen = kind ? *kind : named ? *named : drop_kind_of_text(text, found.string());
  try {
    return parse_drop_file(chosen, text, found.string());
  } catch (const DropFileError& e) {
    // A kind named by --type or the file's name that the content does not fit: the
    // content may well say which kind it is.
    std::optional<DropKind> looks;
    try {
      looks = drop_kind_of_text(text, found.string());
    } catch (const DropFileError&) {
    }
    if (!looks || *looks == chosen) throw;
    throw DropFileError(std::string(e.what()) + "; the file looks like " + kind_file_name(*looks) +
                        ": give --type " + kind_option(*looks));
  }
}

}  // namespace bridge
