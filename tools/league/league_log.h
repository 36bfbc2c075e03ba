// What the tool says: refusals and warnings go to stderr and, as one line each, to the
// visit log DICEY.LOG in the home ("MM-DD-YYYY HH:MM:SS" and the text, CR LF), appended
// with the door's own routine, whole or not at all, under the lock the door's nodes
// take, so lines never mix or tear. It also keeps what the run did, for the one line
// that ends every send and toss.
#pragma once

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/disk.h"
#include "tools/league/ftn_address.h"

namespace league {

class LeagueLog {
 public:
  // `home` may be empty when no home could be opened: then only stderr hears. The
  // visit log is appended to on `disk`, which must outlive the log.
  LeagueLog(const platform::Disk& disk, std::string home) : disk_(&disk), home_(std::move(home)) {}
  void refuse(const std::string& text, std::time_t now);
  // Said and logged like a refusal, without counting as one.
  void note(const std::string& text, std::time_t now);
  void warn(const std::string& text, std::time_t now) { note("warning: " + text, now); }
  int refusals() const { return refusals_; }

  // What the run did, as it does it.
  void took() { ++taken_; }
  void left_for_later() { ++left_; }
  void queued(const std::string& name, const FtnAddress& peer) { queued_.emplace_back(name, peer); }
  void busy(const std::string& name, const FtnAddress& peer) { busy_.emplace_back(name, peer); }

  // The run's last line: for toss "took T, refused R, left L for the next run" (or
  // "nothing waits in the inbound DIR" when it met no file at all), then what was
  // queued for whom and what waits because the mailer was in session.
  std::string summary(const std::string& command, const std::string& inbound) const;

 private:
  const platform::Disk* disk_;
  std::string home_;
  int refusals_ = 0;
  int taken_ = 0;
  int left_ = 0;
  std::vector<std::pair<std::string, FtnAddress>> queued_;
  std::vector<std::pair<std::string, FtnAddress>> busy_;
};

// The visit log's line for `text` at local time `now`, control codes dropped, without
// its line end.
std::string visit_log_line(const std::string& text, std::time_t now);

}  // namespace league
