// Writing and reading the league's files. Every field is checked as it is read; a
// string is cleaned of control codes and must keep something, a number must be whole
// text, finite and not negative (a wallet positive), and the counts stay bounded.
#include "tools/league/league_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <stdexcept>

#include "tools/league/league_sign.h"
#include "tools/league/league_text.h"

namespace league {
namespace {

constexpr std::string_view scores_magic = "DICEY-LEAGUE SCORES 1";
constexpr std::string_view standings_magic = "DICEY-LEAGUE STANDINGS 1";
constexpr std::string_view crc_key = "CRC32 ";
constexpr std::string_view signature_key = "HMAC-SHA256 ";
// A BBS's total is the sum of at most max_players wallets, each a single.
constexpr double max_total = max_players * static_cast<double>(std::numeric_limits<float>::max());

template <typename Number>
std::string number_token(Number value) {
  char text[64];  // the shortest form of any double fits
  const auto result = std::to_chars(text, text + sizeof text, value);
  if (result.ec != std::errc()) throw std::runtime_error("a number cannot be written");
  return std::string(text, result.ptr);
}

template <typename Number>
std::optional<Number> read_number(std::string_view token) {
  Number value{};
  const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
  if (result.ec != std::errc() || result.ptr != token.data() + token.size()) return std::nullopt;
  if (!std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

bool digits_at(std::string_view text, std::initializer_list<std::size_t> places) {
  for (std::size_t i : places) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

bool valid_date(std::string_view date) {
  return date.size() == 10 && digits_at(date, {0, 1, 3, 4, 6, 7, 8, 9}) && date[2] == '-' && date[5] == '-';
}

int two_digits(std::string_view text, std::size_t at) {
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// A time that the clock can show: files are ordered by this text, so one such as
// 2026-12-24T99:99:99Z would stand after every true file of its day.
bool valid_made(std::string_view made) {
  if (made.size() != 20 || !digits_at(made, {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) ||
      made[4] != '-' || made[7] != '-' || made[10] != 'T' || made[13] != ':' || made[16] != ':' ||
      made[19] != 'Z') {
    return false;
  }
  const int year = two_digits(made, 0) * 100 + two_digits(made, 2);
  const int month = two_digits(made, 5), day = two_digits(made, 8);
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  constexpr int days_in[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month >= 1 && month <= 12 && day >= 1 && day <= days_in[month - 1] + (month == 2 && leap ? 1 : 0) &&
         two_digits(made, 11) < 24 && two_digits(made, 14) < 60 && two_digits(made, 17) < 60;
}

// Splits the first blank-separated token off `text`.
std::string_view take_token(std::string_view& text) {
  const std::size_t blank = text.find(' ');
  const std::string_view token = text.substr(0, blank);
  text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
  return token;
}

// The file's lines, each without its line end; nullopt when the last has none.
std::optional<std::vector<std::string_view>> split_lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = bytes.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

class LineReader {
 public:
  explicit LineReader(const std::vector<std::string_view>& lines) : lines_(lines) {}

  bool has(std::string_view key) {
    taken_ = false;
    return next_ < lines_.size() && lines_[next_].substr(0, key.size() + 1) == std::string(key) + " ";
  }
  std::string_view take(std::string_view key) {
    taken_ = true;
    return lines_[next_++].substr(key.size() + 1);
  }
  // Whether every line is read; when not, the next one is the line at fault.
  bool at_end() {
    taken_ = false;
    return next_ == lines_.size();
  }
  // The line at fault: the one just taken, or the one that was looked for and not found.
  std::size_t line_no() const { return taken_ ? next_ : next_ + 1; }

 private:
  const std::vector<std::string_view>& lines_;
  std::size_t next_ = 1;  // after the magic line
  bool taken_ = false;
};

FileFault malformed(const LineReader& reader, const std::string& what) {
  return FileFault{Refusal::malformed, "line " + std::to_string(reader.line_no()) + ": " + what};
}

std::optional<std::string> clean_text(std::string_view raw, std::size_t max) {
  std::string text = cleaned(raw);
  if (text.empty() || text.size() > max) return std::nullopt;
  return text;
}

std::optional<FileFault> read_player(LineReader& reader, FileKind kind, LeagueFile& file) {
  std::string_view rest = reader.take("PLAYER");
  PlayerLine player;
  const std::optional<float> wallet = read_number<float>(take_token(rest));
  if (!wallet || *wallet <= 0) return malformed(reader, "a player's wallet is no positive number");
  player.wallet = *wallet;
  player.date = take_token(rest);
  if (!valid_date(player.date)) return malformed(reader, "a player's date is not mm-dd-yyyy");
  if (kind == FileKind::standings) {
    const std::optional<FtnAddress> bbs = parse_ftn_address(take_token(rest));
    if (!bbs) return malformed(reader, "a player's BBS is no FTN address");
    bool listed = false;
    for (const BbsLine& line : file.bbses) listed = listed || line.address == *bbs;
    if (!listed) return malformed(reader, "a player's BBS has no BBS line");
    player.bbs = *bbs;
  }
  const std::optional<std::string> name = clean_text(rest, max_name_bytes);
  if (!name) return malformed(reader, "a player's name is empty or too long");
  player.name = *name;
  file.players.push_back(std::move(player));
  return std::nullopt;
}

std::optional<FileFault> read_bbs(LineReader& reader, LeagueFile& file) {
  std::string_view rest = reader.take("BBS");
  BbsLine bbs;
  const std::optional<FtnAddress> address = parse_ftn_address(take_token(rest));
  if (!address) return malformed(reader, "a BBS line's address is no FTN address");
  const std::optional<double> total = read_number<double>(take_token(rest));
  if (!total) return malformed(reader, "a BBS line's total is no number");
  if (*total > max_total) return malformed(reader, "a BBS line's total is more than its players can hold");
  const std::optional<std::string> name = clean_text(rest, max_title_bytes);
  if (!name) return malformed(reader, "a BBS line's name is empty or too long");
  for (const BbsLine& line : file.bbses) {
    if (line.address == *address) return malformed(reader, "a BBS is listed twice");
  }
  file.bbses.push_back(BbsLine{*address, *total, *name});
  return std::nullopt;
}

std::optional<FileFault> read_longest(LineReader& reader, LeagueFile& file) {
  std::string_view rest = reader.take("LONGEST");
  const std::string_view count = take_token(rest);
  long rolls = 0;
  const auto parsed = std::from_chars(count.data(), count.data() + count.size(), rolls);
  if (parsed.ec != std::errc() || parsed.ptr != count.data() + count.size() || rolls <= 0 ||
      rolls > max_rolls) {
    return malformed(reader,
                     "the longest hand's rolls are no whole number from 1 to " + std::to_string(max_rolls));
  }
  LongestHand longest;
  longest.rolls = rolls;
  if (file.kind == FileKind::standings) {
    const std::optional<FtnAddress> bbs = parse_ftn_address(take_token(rest));
    if (!bbs) return malformed(reader, "the longest hand's BBS is no FTN address");
    bool listed = false;
    for (const BbsLine& line : file.bbses) listed = listed || line.address == *bbs;
    if (!listed) return malformed(reader, "the longest hand's BBS has no BBS line");
    longest.bbs = *bbs;
  }
  const std::optional<std::string> name = clean_text(rest, max_name_bytes);
  if (!name) return malformed(reader, "the longest hand's shooter is empty or too long");
  longest.name = *name;
  file.longest = std::move(longest);
  return std::nullopt;
}

// The lines every file opens with, after its magic line: LEAGUE, FROM, BBS (scores
// only) and MADE.
std::optional<FileFault> read_header(LineReader& reader, LeagueFile& file) {
  if (!reader.has("LEAGUE")) return malformed(reader, "LEAGUE expected");
  const std::optional<std::string> name = clean_text(reader.take("LEAGUE"), max_title_bytes);
  if (!name) return malformed(reader, "the league's name is empty or too long");
  file.league = *name;
  if (!reader.has("FROM")) return malformed(reader, "FROM expected");
  const std::optional<FtnAddress> from = parse_ftn_address(reader.take("FROM"));
  if (!from) return malformed(reader, "FROM is no FTN address");
  file.from = *from;
  if (file.kind == FileKind::scores) {
    if (!reader.has("BBS")) return malformed(reader, "BBS expected");
    const std::optional<std::string> bbs = clean_text(reader.take("BBS"), max_title_bytes);
    if (!bbs) return malformed(reader, "the BBS's name is empty or too long");
    file.bbs = *bbs;
  }
  if (!reader.has("MADE")) return malformed(reader, "MADE expected");
  file.made = reader.take("MADE");
  if (!valid_made(file.made)) return malformed(reader, "MADE is not yyyy-mm-ddThh:mm:ssZ");
  return std::nullopt;
}

// The kind its magic line names.
std::optional<FileKind> kind_of(std::string_view bytes) {
  std::string_view first = bytes.substr(0, bytes.find('\n'));
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  if (first == scores_magic) return FileKind::scores;
  if (first == standings_magic) return FileKind::standings;
  return std::nullopt;
}

}  // namespace

std::string write_league_file(const LeagueFile& file, std::string_view key) {
  std::string text;
  const auto line = [&text](std::string_view field, const std::string& value) {
    text += std::string(field) + " " + value + "\r\n";
  };
  text += std::string(file.kind == FileKind::scores ? scores_magic : standings_magic) + "\r\n";
  line("LEAGUE", file.league);
  line("FROM", address_text(file.from));
  if (file.kind == FileKind::scores) line("BBS", file.bbs);
  line("MADE", file.made);
  for (const BbsLine& bbs : file.bbses) {
    line("BBS", address_text(bbs.address) + " " + number_token(bbs.total) + " " + bbs.name);
  }
  for (const PlayerLine& player : file.players) {
    std::string value = number_token(player.wallet) + " " + player.date + " ";
    if (file.kind == FileKind::standings) value += address_text(player.bbs) + " ";
    line("PLAYER", value + player.name);
  }
  if (file.longest) {
    std::string value = std::to_string(file.longest->rolls) + " ";
    if (file.kind == FileKind::standings) value += address_text(file.longest->bbs) + " ";
    line("LONGEST", value + file.longest->name);
  }
  if (!key.empty()) line("HMAC-SHA256", hmac_sha256_hex(key, text));
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08X", static_cast<unsigned>(crc32(text)));
  line("CRC32", crc);
  return text;
}

std::variant<LeagueFile, FileFault> read_league_file(std::string_view bytes) {
  const std::optional<FileKind> kind = kind_of(bytes);
  if (!kind) return FileFault{Refusal::not_ours, "it is no DICEY league file"};
  LeagueFile file;
  file.kind = *kind;
  if (bytes.size() > max_file_bytes) return FileFault{Refusal::malformed, "it is too large"};

  const std::optional<std::vector<std::string_view>> split = split_lines(bytes);
  if (!split || split->size() < 2 || split->back().substr(0, crc_key.size()) != crc_key) {
    return FileFault{Refusal::bad_checksum, "it has no checksum line at its end"};
  }
  const std::vector<std::string_view>& lines = *split;
  const std::string_view crc_text = lines.back().substr(crc_key.size());
  std::uint32_t stated = 0;
  const auto parsed = std::from_chars(crc_text.data(), crc_text.data() + crc_text.size(), stated, 16);
  const std::size_t body = static_cast<std::size_t>(lines.back().data() - bytes.data());
  if (crc_text.size() != 8 || parsed.ptr != crc_text.data() + crc_text.size() ||
      stated != crc32(bytes.substr(0, body))) {
    return FileFault{Refusal::bad_checksum, "its checksum does not match"};
  }

  std::vector<std::string_view> content(lines.begin(), lines.end() - 1);
  if (content.size() > 1 && content.back().starts_with(signature_key)) {
    const std::string_view signature = content.back().substr(signature_key.size());
    if (signature.size() != 64 || signature.find_first_not_of("0123456789abcdef") != std::string_view::npos) {
      return FileFault{Refusal::malformed, "line " + std::to_string(content.size()) +
                                               ": the signature is not 64 lower-case hex digits"};
    }
    file.signature = signature;
    file.signed_length = static_cast<std::size_t>(content.back().data() - bytes.data());
    content.pop_back();
  }
  LineReader reader(content);
  if (std::optional<FileFault> fault = read_header(reader, file)) return *fault;
  while (file.kind == FileKind::standings && reader.has("BBS")) {
    if (file.bbses.size() == max_bbses) return malformed(reader, "too many BBS lines");
    if (std::optional<FileFault> fault = read_bbs(reader, file)) return *fault;
  }
  while (reader.has("PLAYER")) {
    if (file.players.size() == max_players) return malformed(reader, "too many players");
    if (std::optional<FileFault> fault = read_player(reader, file.kind, file)) return *fault;
  }
  if (reader.has("LONGEST")) {
    if (std::optional<FileFault> fault = read_longest(reader, file)) return *fault;
  }
  if (!reader.at_end()) return malformed(reader, "a line that does not belong here");
  return file;
}

std::variant<LeagueFile, FileFault> read_league_header(std::string_view head) {
  const std::optional<FileKind> kind = kind_of(head);
  if (!kind) return FileFault{Refusal::not_ours, "it is no DICEY league file"};
  LeagueFile file;
  file.kind = *kind;
  // Whole lines only: a header line cut by the end of `head` is as good as missing.
  std::vector<std::string_view> lines;
  while (lines.size() < 6) {
    const std::size_t end = head.find('\n');
    if (end == std::string_view::npos) break;
    std::string_view line = head.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    head.remove_prefix(end + 1);
  }
  LineReader reader(lines);
  if (std::optional<FileFault> fault = read_header(reader, file)) return *fault;
  return file;
}

bool signed_with(std::string_view bytes, const LeagueFile& file, std::string_view key) {
  if (file.signature.empty() || file.signed_length > bytes.size()) return false;
  return signature_matches(key, bytes.substr(0, file.signed_length), file.signature);
}

std::string made_text(long long epoch_seconds) {
  const std::time_t t = static_cast<std::time_t>(epoch_seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace league
