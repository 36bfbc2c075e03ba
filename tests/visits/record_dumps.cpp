// The dumps keep every byte: text in brackets is escaped, so blanks and odd bytes show.
#include "visits/record_dumps.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "accounts/player_record.h"
#include "bbs/pcboard_sys.h"
#include "visits/escaped_bytes.h"

namespace visits {
namespace {

// The name only helps a person reading the dump. read_caller_record goes by the number and skips
// this word, so several fields can share "field", but a name must stay one word without blanks.
std::string field_name(int n) {
  switch (n) {
    case door::sys::display:
      return "display";
    case door::sys::speed:
      return "speed";
    case door::sys::full_name:
      return "full_name";
    case door::sys::first_name:
      return "first_name";
    case door::sys::graphics:
      return "graphics";
    case door::sys::logon_time:
      return "logon_time";
    case door::sys::time_allowed:
      return "time_allowed";
    case door::sys::extra_minutes_1:
      return "extra_minutes_1";
    case door::sys::extra_minutes_2:
      return "extra_minutes_2";
    case door::sys::fixed_speed:
      return "fixed_speed";
    default:
      return "field";
  }
}

// Nine significant digits are enough for any finite float to come back unchanged through
// std::stof; a value such as 43200 still prints short.
std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// "[...]" with the escaped bytes inside.
std::string bracketed(std::string_view bytes) {
  return "[" + escape_inline(bytes) + "]";
}

// Takes "[...]" from the front of `rest`, which then starts after it.
std::string take_bracketed(std::string_view& rest) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (rest.empty() || rest.front() != '[') throw std::invalid_argument("expected [");
  std::size_t close = 1;
  while (close < rest.size() && rest[close] != ']') close += rest[close] == '\\' ? 2 : 1;
  // A backslash at the very end moves the index past the size, hence >= and not ==.
  if (close >= rest.size()) throw std::invalid_argument("unclosed [");
  std::string bytes = unescape_bytes(rest.substr(1, close - 1));
  rest.remove_prefix(close + 1);
  return bytes;
}

// Leading blanks are skipped and the blank after the word stays in `rest`, as the next take skips
// it. With nothing left the word is empty, which callers use to tell a blank line.
std::string take_word(std::string_view& rest) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  std::size_t end = rest.find(' ');
  if (end == std::string_view::npos) end = rest.size();
  std::string word(rest.substr(0, end));
  rest.remove_prefix(end);
  return word;
}

}  // namespace

std::string dump_caller_record(std::string_view record) {
  std::string out;
  // Fields count from 1, and the same number indexes sys_fields, so its element 0 is not used
  // here.
  for (int n = 1; n <= 23; ++n) {
    const door::SysField f = door::sys_fields[static_cast<std::size_t>(n)];
    const std::string_view bytes =
        f.offset + f.width <= record.size() ? record.substr(f.offset, f.width) : "";
    char head[32];
    std::snprintf(head, sizeof head, "%02d %s ", n, field_name(n).c_str());
    out += head;
    // A time is shown as a number only if encoding that number gives the same four bytes. Anything
    // else falls through to brackets, so reading the dump back cannot alter the field.
    if (f.width == 4 && (n == door::sys::logon_time || n == door::sys::time_allowed) &&
        door::encode_ieee_single(door::decode_ieee_single(bytes)) == bytes) {
      out += "single " + number_text(door::decode_ieee_single(bytes));
    } else if (f.width == 2 && (n == door::sys::extra_minutes_1 || n == door::sys::extra_minutes_2) &&
               bytes != "  ") {
      // The low byte comes first, and the cast to 16 bits brings the sign back: bytes FB FF make
      // 0xFFFB, which is -5. Two blanks were kept out above, since they would read as the number
      // 8224.
      const int value = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[0]) |
                                                  static_cast<unsigned char>(bytes[1]) << 8);
      out += door::encode_int16(value) == bytes ? "int16 " + std::to_string(value) : bracketed(bytes);
    } else {
      out += bracketed(bytes);
    }
    out += '\n';
  }
  // The fields alone would not show a record that is too long, so another size is stated outright.
  if (record.size() != door::sys_record_length) out += "length " + std::to_string(record.size()) + "\n";
  return out;
}

std::string read_caller_record(std::string_view text) {
  door::SysRecord record;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    std::string_view rest = line;
    const std::string number = take_word(rest);
    if (number.empty() || number[0] == '#') continue;
    // std::stoi reads decimal here, so the "08" a dump writes is 8 and not a bad octal number.
    const int n = std::stoi(number);
    if (n < 1 || n > 23) throw std::invalid_argument("no field " + number);
    take_word(rest);  // the name, for the reader
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    // The keyword is cut off and take_word then skips the blank after it. The three forms cannot
    // be confused, because a bracketed field starts with "[".
    if (rest.starts_with("single")) {
      rest.remove_prefix(6);
      record.set_raw(n, door::encode_ieee_single(std::stof(take_word(rest))));
    } else if (rest.starts_with("int16")) {
      rest.remove_prefix(5);
      record.set_raw(n, door::encode_int16(std::stoi(take_word(rest))));
    } else {
      record.set_field(n, take_bracketed(rest));
    }
  }
  return record.bytes();
}

std::string dump_player_file(std::string_view file) {
  std::string out;
  std::size_t at = 0;
  // Only whole records pass the bound, and `at` is left where the remainder starts. With 45-byte
  // records a file of 50 bytes gives one record, then `at` is 45 and five bytes go to the "rest"
  // line.
  for (; at + accounts::record_length <= file.size(); at += accounts::record_length) {
    const std::string_view r = file.substr(at, accounts::record_length);
    out += bracketed(r.substr(accounts::name_offset, accounts::name_width)) + " ";
    const std::span<const char, accounts::record_length> bytes(r.data(), accounts::record_length);
    out += number_text(accounts::decode_wallet(bytes)) + " ";
    out += bracketed(r.substr(accounts::date_offset, accounts::date_width)) + " ";
    out += bracketed(r.substr(accounts::reserved_offset, accounts::reserved_width)) + "\n";
  }
  if (at < file.size()) out += "rest " + bracketed(file.substr(at)) + "\n";
  return out;
}

std::string read_player_file(std::string_view text) {
  std::string file;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    std::string_view rest = line;
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (rest.empty() || rest.front() == '#') continue;
    // A record line starts with "[", so a player whose name is "rest" is not taken for the torn
    // tail.
    if (rest.starts_with("rest")) {
      rest.remove_prefix(4);
      file += take_bracketed(rest);
      continue;
    }
    accounts::PlayerRecord record;
    // Each take eats its part from the front of `rest`, so these reads must keep the order in
    // which dump_player_file writes: name, wallet, date, reserved.
    const std::string name = take_bracketed(rest);
    record.player_name = accounts::name_field(name);
    record.player_wallet = std::stof(take_word(rest));
    record.save_date = accounts::date_field(take_bracketed(rest));
    const std::string reserved = take_bracketed(rest);
    // Reserved text shorter than its width is filled with blanks, so a case written by hand may
    // give "[]"; bytes beyond the width are dropped.
    for (std::size_t i = 0; i < accounts::reserved_width; ++i)
      record.reserved[i] = i < reserved.size() ? reserved[i] : ' ';
    const accounts::RecordBytes bytes = accounts::encode_record(record);
    file.append(bytes.data(), bytes.size());
  }
  return file;
}

}  // namespace visits
