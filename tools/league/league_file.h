// The league's two files, plain text a sysop can read, CR LF line ends, the last line
// the CRC-32 of every byte before it in hex:
//   scores (a member to the hub)        standings (the hub to every member)
//   DICEY-LEAGUE SCORES 1               DICEY-LEAGUE STANDINGS 1
//   LEAGUE <league name>                LEAGUE <league name>
//   FROM <address>                      FROM <hub address>
//   BBS <this BBS's name>               MADE <yyyy-mm-ddThh:mm:ssZ>
//   MADE <yyyy-mm-ddThh:mm:ssZ>         BBS <address> <total> <name>     (richest first)
//   PLAYER <wallet> <mm-dd-yyyy> <name> PLAYER <wallet> <mm-dd-yyyy> <address> <name>
//   [LONGEST <rolls> <name>]            [LONGEST <rolls> <address> <name>]
//   CRC32 <8 hex digits>                CRC32 <8 hex digits>
// LONGEST, the longest hand of the sender's table (of the league's in the standings),
// is optional: a peer of an older version refuses a file carrying it.
// A file made with a key shared between a member and the hub carries, just before its
// CRC32 line, the line HMAC-SHA256 <64 hex digits> over every byte before it; one made
// without a key has no such line.
// The reader takes any bytes: it gives the file, or why it is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/league/ftn_address.h"

namespace league {

// The fixed number of players a score file and the standings carry.
inline constexpr std::size_t max_players = 50;
// Far beyond any league; it bounds what a hostile file can make us hold.
inline constexpr std::size_t max_bbses = 4096;
inline constexpr std::size_t max_file_bytes = 512 * 1024;
inline constexpr std::size_t max_name_bytes = 25;
inline constexpr std::size_t max_title_bytes = 80;
// Far beyond any hand the table's die throws; it keeps the count a plain number.
inline constexpr long max_rolls = 1000000000;

enum class FileKind { scores, standings };

struct PlayerLine {
  float wallet = 0;
  std::string date;  // mm-dd-yyyy, the last visit
  std::string name;
  FtnAddress bbs;  // in the standings only
};

struct BbsLine {
  FtnAddress address;
  double total = 0;  // the wallets of its listed players
  std::string name;
};

// The longest hand a shooter threw: in a score file at the sender's table, in the
// standings at the BBS named.
struct LongestHand {
  long rolls = 0;
  std::string name;
  FtnAddress bbs;  // in the standings only
};

struct LeagueFile {
  FileKind kind = FileKind::scores;
  std::string league;
  FtnAddress from;
  std::string bbs;             // scores only
  std::string made;            // UTC, so that files made in any time zone compare as text
  std::vector<BbsLine> bbses;  // standings only
  std::vector<PlayerLine> players;
  std::optional<LongestHand> longest;
  // As read: the signature line's hex digits (none when unsigned), and how many of the
  // file's first bytes it covers.
  std::string signature;
  std::size_t signed_length = 0;
};

enum class Refusal { not_ours, bad_checksum, malformed };

struct FileFault {
  Refusal refusal;
  std::string what;
};

// Signed with `key` unless it is empty.
std::string write_league_file(const LeagueFile& file, std::string_view key = {});
std::variant<LeagueFile, FileFault> read_league_file(std::string_view bytes);

// The lines a file opens with, up to MADE, read from the first bytes of a file: enough
// to judge its kind, league, sender and age before the rest is read. Whatever passes
// here is checked again, and the rest with it, by read_league_file.
inline constexpr std::size_t max_header_bytes = 4096;
std::variant<LeagueFile, FileFault> read_league_header(std::string_view head);

// Whether `file`, read from `bytes`, bears a true signature under `key`.
bool signed_with(std::string_view bytes, const LeagueFile& file, std::string_view key);

// The MADE text for a time in seconds since the epoch.
std::string made_text(long long epoch_seconds);

}  // namespace league
