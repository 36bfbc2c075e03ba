// The drop files today's BBS hosts write for a door: DOOR32.SYS, DOOR.SYS (52 and 31
// lines) and DORINFOn.DEF, read leniently into the one caller the door needs to know.
// The format is told by the file's name, matched without regard to case, or by the
// sysop, or else by the content where only one format fits it.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bridge {

// The caller as a drop file describes them.
struct DropCaller {
  // The caller's line as the door's DICEY_COM1 names it ("telnet:5", "fd:5", "stdio", a
  // device path), "local" for a caller at the host's own console, or empty when the file
  // names no line (DOOR32.SYS handle -1: the host keeps the caller on its own side).
  std::string line;
  std::string speed;       // digits; empty for a local caller or one the host gave no speed
  std::string full_name;   // capitals, real name or else alias, without control codes or "%"
  std::string first_name;  // its first word
  bool ansi = false;
  int minutes_left = 0;  // may be zero or negative
  int node = 0;          // 0 when the file does not say, else 1 to most_node
  // digits: the rate the host locked the serial port at (DOOR.SYS line 5); empty when
  // the file does not say
  std::string locked_speed;
  // What only a BBSDEV.DRP tells: the host's forced log-off in Unix seconds, the
  // character set the caller is sent ("ibm437", "utf-8" or "us-ascii", as charset_named
  // gives it), and the host's wish for the sysop's display. Empty where the file does
  // not say.
  std::optional<std::int64_t> deadline = std::nullopt;
  std::string charset = {};
  std::optional<bool> display = std::nullopt;
  // The caller's screen in columns and rows; 0 where the file does not say.
  int columns = 0;
  int rows = 0;
  // The host's stable key of the caller (valid by platform::user_key_valid), which
  // finds their wallet whatever their alias is now; empty when the file gives none.
  std::string user_key = {};
  bool operator==(const DropCaller&) const = default;
  bool local() const { return line == "local"; }
};

// A drop file that cannot be used; the text names the file and, where it can, the line.
struct DropFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The highest node the launcher serves; folders are named node1 to node9999.
inline constexpr int most_node = 9999;

enum class DropKind { door32, door_sys, dorinfo, bbsdev };

// The kind of drop file `file_name` (the last path component) names, or throws.
DropKind drop_kind(std::string_view file_name);
// The kind a sysop names: "door32", "doorsys", "dorinfo" or "bbsdev", in any case; or throws.
DropKind drop_kind_named(std::string_view type);
// The one kind whose layout `text` fits, or throws naming `name`.
DropKind drop_kind_of_text(std::string_view text, const std::string& name);

// The caller from the text of a drop file; `name` is used in messages and, for
// DORINFOn.DEF, gives the node.
DropCaller parse_drop_file(DropKind kind, std::string_view text, const std::string& name);

// Finds `path` (its last component matched without regard to case when not found as
// written) and reads it as `kind`, else as its name says, else as its content says.
DropCaller read_drop_file(const std::string& path, std::optional<DropKind> kind = std::nullopt);

// Gives the caller `name` as every drop file's name is kept (capitals, no control
// codes, PCBoard's width); false when nothing printable is in it.
bool name_caller(DropCaller& caller, std::string_view name);
// A host's text fit for a message: control codes shown as ^@, ^[ and so on.
std::string visible_text(std::string_view text);

}  // namespace bridge
