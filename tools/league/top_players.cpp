// Reading the player file for the league.
#include "tools/league/top_players.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <algorithm>
#include <array>

#include "accounts/player_record.h"
#include "platform/files/file_lock.h"
#include "platform/os/unique_fd.h"
#include "tools/league/league_text.h"

namespace league {
namespace {

// The lock is taken afresh for each block of this many records, so a node waiting to write gets
// its turn between blocks.
constexpr std::size_t records_per_block = 4096;

// Checks the shape, not the calendar: dashes at 2 and 5, digits in the other eight places, so
// 99-99-1995 passes. The field must hold at least ten characters.
std::string date_of(const accounts::PlayerRecord& record) {
  const std::string date(record.save_date.data(), record.save_date.size());
  bool valid = date[2] == '-' && date[5] == '-';
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) valid = valid && date[i] >= '0' && date[i] <= '9';
  return valid ? date : "00-00-0000";  // a damaged date still lets the wallet count
}

}  // namespace

std::vector<PlayerLine> top_players(const std::string& player_file) {
  // Read only: the league never writes the door's player file.
  const platform::UniqueFd fd(::open(player_file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    if (errno == ENOENT) return {};
    throw std::runtime_error("cannot read " + player_file + ": " + std::strerror(errno));
  }
  std::vector<PlayerLine> players;
  std::vector<char> block(records_per_block * accounts::record_length);
  for (off_t offset = 0;; offset += static_cast<off_t>(block.size())) {
    std::size_t got = 0;
    {
      // The door's nodes write whole records under this lock, so none is seen half written.
      const platform::FileLock lock(fd.get(), platform::LockKind::shared, platform::LockWait{}, player_file);
      // pread may return less than asked, so the loop goes on until the block is full or a read of
      // 0 marks the end of the file.
      while (got < block.size()) {
        const ssize_t n =
            ::pread(fd.get(), block.data() + got, block.size() - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error("cannot read " + player_file + ": " + std::strerror(errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
      }
    }
    // A tail shorter than a record is dropped: two and a half records in the block give two.
    for (std::size_t at = 0; at + accounts::record_length <= got; at += accounts::record_length) {
      const accounts::PlayerRecord record = accounts::decode_record(
          std::span<const char, accounts::record_length>(block.data() + at, accounts::record_length));
      const float wallet = accounts::counted_wallet(record.player_wallet);
      std::string name = cleaned(std::string_view(record.player_name.data(), record.player_name.size()));
      if (wallet <= 0 || name.empty()) continue;
      players.push_back(PlayerLine{wallet, date_of(record), std::move(name), {}});
    }
    // A short block is the last. A file of exactly 4096 records takes a second pass, which reads
    // nothing and ends here.
    if (got < block.size()) break;
  }
  // Sort before the cut below, or the first max_players in the file would be kept instead of the
  // richest.
  std::stable_sort(players.begin(), players.end(),
                   [](const PlayerLine& a, const PlayerLine& b) { return a.wallet > b.wallet; });
  if (players.size() > max_players) players.resize(max_players);
  return players;
}

}  // namespace league
