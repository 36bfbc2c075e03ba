// Every line is checked before a field is taken from it: well-formed UTF-8, no control
// character, no byte order mark. A host that writes a value the door does not serve
// (a Windows serial handle, a character set it does not write) is told so by line.
#include "bbs/bbsdev_drop.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/text/cp437.h"
#include "platform/text/user_key.h"

namespace bridge {
namespace {

// A shorter or longer file is refused, so once a DropLines is built any Line value can index it
// without a bounds check.
constexpr int bbsdev_lines = 19;
// No deadline: a day, the most the door counts.
constexpr int most_minutes_left = 1440;

// Lines of the file.
enum Line {
  // Numbering starts at 1, so an enumerator is also the line number a refusal prints; display_line
  // comes out at 19 and must stay equal to bbsdev_lines. Lines that parse_bbsdev takes no value
  // from, such as cterm or language, still keep their place, or those after them would shift.
  version = 1,
  connection,
  parameter,
  alias,
  user_key,
  columns,
  rows,
  ansi_line,
  rip,
  cterm,
  deadline_line,
  charset,
  language,
  host_software,
  board_name,
  sysop_alias,
  access_level,
  node_line,
  display_line,
};

// One code point from `text` at `i` (moved past it), or nothing when the bytes there
// are no well-formed UTF-8: overlong forms, surrogates and values past U+10FFFF too.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& i) {
  // The caller must see to it that `i` is below text.size(), since the lead byte is read
  // unchecked. On failure `i` stays where it was.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  int more = 0;
  char32_t cp = 0;
  char32_t least = 0;
  // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2. `least` is
  // the smallest value that needs this length: E0 80 80 decodes to 0, below 0x800, and is refused
  // at the end.
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1, cp = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2, cp = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3, cp = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  // The last continuation byte sits at i + more, so a sequence cut off by the end of the text
  // stops here, before the loop reads past it.
  if (i + static_cast<std::size_t>(more) >= text.size()) return std::nullopt;
  for (int k = 1; k <= more; ++k) {
    const unsigned char c = byte(i + static_cast<std::size_t>(k));
    if ((c & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: C3 A9 starts as 3, then (3 << 6) | 0x29 gives U+00E9.
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  i += static_cast<std::size_t>(more) + 1;
  return cp;
}

// Holds the file's lines, which are fixed and checked once the constructor returns. The readers
// below trim a line, test it and throw through refuse with that line's number, so a value they
// return needs no second check.
class DropLines {
 public:
  DropLines(std::string_view text, std::string name) : name_(std::move(name)) {
    // Tested ahead of the line count, so a marked file is refused for the mark even when its
    // length is wrong too.
    if (text.starts_with("\xEF\xBB\xBF"))
      refuse(1, "begins with a byte order mark, which a BBSDEV.DRP has not");
    std::size_t from = 0;
    while (from < text.size()) {
      std::size_t end = text.find('\n', from);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(from, end - from);
      // One CR goes with the line end. A second one, or one inside the line, stays and is refused
      // by check_text as a control character.
      if (line.ends_with('\r')) line.remove_suffix(1);
      lines_.emplace_back(line);
      from = end + 1;
    }
    const int count = static_cast<int>(lines_.size());
    if (count < bbsdev_lines)
      refuse(count + 1, "missing: the file ends after " + std::to_string(count) +
                            " lines, and a BBSDEV.DRP has " + std::to_string(bbsdev_lines));
    if (count > bbsdev_lines)
      refuse(bbsdev_lines + 1, "one too many: a BBSDEV.DRP has " + std::to_string(bbsdev_lines) +
                                   " lines, this one " + std::to_string(count));
    // Runs after the count is known to be right, as check_text indexes all nineteen lines. The
    // refusals above quote no line's text, which is still unchecked there.
    for (int n = 1; n <= bbsdev_lines; ++n) check_text(n);
  }

  // Line n without the blanks around it.
  std::string text(int n) const {
    // Only spaces are trimmed: a tab never gets this far, being a control character. Cutting at
    // spaces cannot split a UTF-8 sequence, whose later bytes are all 0x80 or above.
    const std::string& line = lines_[static_cast<std::size_t>(n) - 1];
    const auto first = line.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
  }

  // Throws in every case, which lets callers use the value they tested straight after without an
  // else. The name comes from outside the checked text, so it alone goes through visible_text.
  [[noreturn]] void refuse(int n, const std::string& what) const {
    throw DropFileError(visible_text(name_) + " line " + std::to_string(n) + ": " + what);
  }

  // A whole decimal number from `least` to `most`.
  long number(int n, const std::string& what, long least, long most) const {
    const std::string value = text(n);
    // Nine digits at most keep std::stol in range even where long has 32 bits. A sign is refused
    // along with letters, an empty line is no number, and leading zeros pass: "007" is 7.
    if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos)
      refuse(n, what + " \"" + value + "\" is not a whole number");
    const long number = std::stol(value);
    if (number < least || number > most)
      refuse(n, what + " " + value + " is not from " + std::to_string(least) + " to " + std::to_string(most));
    return number;
  }

  bool yes_no(int n, const std::string& what) const {
    const std::string value = text(n);
    if (value != "Y" && value != "N") refuse(n, what + " is Y or N, not \"" + value + "\"");
    return value == "Y";
  }

 private:
  // Checked once, so that every message may quote a line's text as it stands.
  void check_text(int n) const {
    const std::string& line = lines_[static_cast<std::size_t>(n) - 1];
    for (std::size_t i = 0; i < line.size();) {
      const auto cp = next_code_point(line, i);
      if (!cp) refuse(n, "is not UTF-8");
      // The second range covers DEL and the C1 controls U+0080 to U+009F, which arrive as two
      // well-formed bytes and would pass a test on single bytes.
      if (*cp < 0x20 || (*cp >= 0x7F && *cp <= 0x9F)) refuse(n, "holds a control character");
      if (*cp == 0xFEFF) refuse(n, "holds a byte order mark");
    }
  }

  std::string name_;
  std::vector<std::string> lines_;
};

// The alias in code page 437, the door's own letters; a letter it lacks is refused, as
// a name the door would store other than the host knows it.
std::string alias_in_cp437(const DropLines& lines) {
  const std::string text = lines.text(alias);
  std::string bytes;
  for (std::size_t i = 0; i < text.size();) {
    // Dereferenced without a test because check_text has already decoded this line to its end; the
    // loop condition keeps `i` inside the text.
    const char32_t cp = *next_code_point(text, i);
    const int byte = platform::unicode_to_cp437(cp);
    if (byte < 0)
      lines.refuse(alias,
                   "the alias \"" + text + "\" holds a letter the door cannot keep in a player's name");
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

// Gives the caller's line in the form the other drop files use: "local", "stdio" or "fd:n". The
// kind is matched in lower case only, and `kind` is set before anything can be refused.
std::string line_of(const DropLines& lines, std::string& kind) {
  kind = lines.text(connection);
  const std::string param = lines.text(parameter);
  if (kind == "local" || kind == "stdio") {
    if (!param.empty())
      lines.refuse(parameter, "a " + kind + " connection takes no parameter, not \"" + param + "\"");
    return kind;
  }
  if (kind == "socket" || kind == "serial") {
    if (param.empty()) lines.refuse(parameter, "a " + kind + " connection needs the descriptor it is on");
    // The host has spoken any protocol of the connection already: the bytes are the caller's.
    return "fd:" + std::to_string(lines.number(parameter, "descriptor", 0, 999999999));
  }
  if (kind == "winserial" || kind == "uart" || kind == "fossil")
    lines.refuse(connection,
                 "connection " + kind +
                     " is not served on this machine: give the door a local, stdio, socket or serial "
                     "(inherited descriptor) connection");
  lines.refuse(connection, "connection \"" + kind +
                               "\" is none of local, stdio, socket, serial, winserial, uart, fossil");
}

bool same_name(std::string_view a, std::string_view b) {
  // The sizes are compared first because this form of std::equal reads as many characters from `b`
  // as `a` has. The casts keep bytes above 0x7F from reaching std::tolower as negative values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Days from 1970-01-01 to a Gregorian date, negative before it. The date must be a real one;
// rfc3339_seconds checks that first.
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
  // The year is counted from March, so a leap day falls at its end and January and February belong
  // to the year before. 1970-01-01 becomes year 1969, day 306.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // (153 * mp + 2) / 5 is the number of days before month mp, with March as 0: 31 for April, 61
  // for May, 306 for January.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years, or 146097 days. For 1970-01-01, era 4 gives 584388 and doe is 135080;
  // their sum is 719468, so the result is 0.
  return era * 146097 + doe - 719468;
}

}  // namespace

std::optional<std::string> charset_named(std::string_view name) {
  // IANA names and aliases.
  static const struct {
    const char* name;
    const char* charset;
  } names[] = {
      {"IBM437", "ibm437"},     {"cp437", "ibm437"},
      {"437", "ibm437"},        {"csPC8CodePage437", "ibm437"},
      {"UTF-8", "utf-8"},       {"csUTF8", "utf-8"},
      {"US-ASCII", "us-ascii"}, {"ANSI_X3.4-1968", "us-ascii"},
      {"us", "us-ascii"},       {"ISO646-US", "us-ascii"},
      {"IBM367", "us-ascii"},   {"cp367", "us-ascii"},
      {"csASCII", "us-ascii"},
  };
  // A name not in the table, an empty one included, falls through to nothing, which parse_bbsdev
  // refuses.
  for (const auto& n : names) {
    if (same_name(name, n.name)) return n.charset;
  }
  return std::nullopt;
}

std::optional<std::int64_t> rfc3339_seconds(std::string_view t) {
  // Reads exactly `count` digits, or nothing if the text ends first or another character stands
  // there; no sign or blank is let through.
  const auto digits = [&](std::size_t at, std::size_t count) -> std::optional<int> {
    if (at + count > t.size()) return std::nullopt;
    int value = 0;
    for (std::size_t k = at; k < at + count; ++k) {
      if (t[k] < '0' || t[k] > '9') return std::nullopt;
      value = value * 10 + (t[k] - '0');
    }
    return value;
  };
  const auto at = [&](std::size_t k, std::string_view any) {
    return k < t.size() && any.find(t[k]) != any.npos;
  };
  // The first 19 characters have fixed places, "2026-09-21T23:30:00", so each field is read by
  // position and the separators are tested afterwards.
  const auto year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
  const auto hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
  if (!year || !month || !day || !hour || !minute || !second || !at(4, "-") || !at(7, "-") ||
      !at(10, "Tt ") || !at(13, ":") || !at(16, ":"))
    return std::nullopt;
  static constexpr std::array<int, 12> month_days{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
  if (*month < 1 || *month > 12) return std::nullopt;
  // The table gives February 29 days, cut to 28 outside leap years: 2000 is a leap year, 1900 is
  // not.
  const int days = *month == 2 && !leap ? 28 : month_days[static_cast<std::size_t>(*month - 1)];
  if (*day < 1 || *day > days || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  std::size_t k = 19;
  if (at(k, ".")) {
    const std::size_t first = ++k;
    while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
    // A point must have at least one digit after it.
    if (k == first) return std::nullopt;
  }
  int offset = 0;
  if (at(k, "Zz")) {
    ++k;
  } else if (at(k, "+-")) {
    const auto oh = digits(k + 1, 2), om = digits(k + 4, 2);
    if (!oh || !om || !at(k + 3, ":") || *oh > 23 || *om > 59) return std::nullopt;
    // Local time is ahead of UTC by the offset, so it is subtracted below: 23:30:00+02:00 has an
    // offset of 7200 and means 21:30:00Z.
    offset = (t[k] == '-' ? -1 : 1) * (*oh * 60 + *om) * 60;
    k += 6;
  } else {
    return std::nullopt;
  }
  // Anything left after the zone, even a blank, makes the text no time.
  if (k != t.size()) return std::nullopt;
  // A leap second counts as the second before it: early rather than late.
  const int whole_second = std::min(*second, 59);
  return days_from_civil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + whole_second - offset;
}

std::string utc_text(std::int64_t seconds) {
  // Rounds down rather than towards zero, so in_day is never negative: -1 second is day -1 and
  // second 86399, shown as 1969-12-31T23:59:59Z.
  std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  const std::int64_t in_day = seconds - days * 86400;
  // The civil date of a day count (the inverse of days_from_civil).
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  // Takes out the leap days passed so far, so that the division by 365 gives the year within the
  // era, 0 to 399, even on a leap year's last day.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  // mp counts from March: 0 to 9 are March to December, 10 and 11 are January and February, which
  // belong to the next calendar year, hence the one added below.
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2);
  char text[128];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day),
                static_cast<long long>(in_day / 3600), static_cast<long long>(in_day / 60 % 60),
                static_cast<long long>(in_day % 60));
  return text;
}

DropCaller parse_bbsdev(std::string_view text, const std::string& name, std::int64_t now) {
  const DropLines lines(text, name);
  DropCaller caller;
  const std::string v = lines.text(version);
  // The length test catches a bare "1.", in which the digit search finds nothing wrong. "1.0" and
  // "1.12" pass; "2.0" and "1.x" do not.
  if (!v.starts_with("1.") || v.size() == 2 || v.find_first_not_of("0123456789", 2) != std::string::npos)
    lines.refuse(version, "format version \"" + v + "\" is not one the door reads (1.x)");

  std::string kind;
  caller.line = line_of(lines, kind);
  if (!name_caller(caller, alias_in_cp437(lines))) lines.refuse(alias, "no alias");
  // A host without stable keys leaves the line empty; the alias alone finds the wallet.
  caller.user_key = lines.text(user_key);
  if (!caller.user_key.empty() && !platform::user_key_valid(caller.user_key))
    lines.refuse(user_key, "the user key \"" + caller.user_key + "\" is not 1 to " +
                               std::to_string(platform::user_key_width) +
                               " printable ASCII characters without a blank");
  caller.columns = static_cast<int>(lines.number(columns, "screen columns", 1, 9999));
  caller.rows = static_cast<int>(lines.number(rows, "screen rows", 1, 9999));
  caller.ansi = lines.yes_no(ansi_line, "ANSI");
  // The answer must be Y or N, but its value is not kept.
  lines.yes_no(rip, "RIP");

  const std::string forced = lines.text(deadline_line);
  if (forced.empty()) {
    caller.minutes_left = most_minutes_left;
  } else {
    const auto at = rfc3339_seconds(forced);
    if (!at) lines.refuse(deadline_line, "forced log-off time \"" + forced + "\" is no RFC 3339 time");
    caller.deadline = *at;
    // Whole minutes rounded up: the deadline itself, to the second, is the limit.
    const std::int64_t left = std::clamp<std::int64_t>(*at - now, 0, std::int64_t{most_minutes_left} * 60);
    caller.minutes_left = static_cast<int>((left + 59) / 60);
  }
  const auto shown = charset_named(lines.text(charset));
  if (!shown)
    lines.refuse(charset, "character set \"" + lines.text(charset) +
                              "\" is not one the door writes (IBM437, UTF-8 or US-ASCII)");
  caller.charset = *shown;

  // Checked for form only: the level is not stored in the caller.
  const std::string level = lines.text(access_level);
  if (level != "sysop" && level != "cosysop" &&
      (level.empty() || level.size() > 9 || level.find_first_not_of("0123456789") != std::string::npos))
    lines.refuse(access_level, "access level \"" + level + "\" is not sysop, cosysop or a number");
  // An empty node line is refused here, unlike in the other drop files, where node_from takes it
  // as 0.
  caller.node = static_cast<int>(lines.number(node_line, "node", 1, most_node));
  caller.display = lines.yes_no(display_line, "local display");
  return caller;
}

}  // namespace bridge
