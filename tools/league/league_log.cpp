// The tool's refusals on stderr and in the visit log, and the line that ends a run.
#include "tools/league/league_log.h"

#include <cstdio>
#include <exception>

#include "platform/files/files.h"
#include "tools/league/league_text.h"

namespace league {
namespace {

// "NAME for A, B; OTHER for C", each name once, in the order first met.
std::string grouped(const std::vector<std::pair<std::string, FtnAddress>>& items) {
  std::vector<std::pair<std::string, std::string>> groups;
  for (const auto& [name, peer] : items) {
    // A linear search keeps the groups in the order met, which a sorted map would lose. Only names
    // are merged: a pair recorded twice lists its address twice.
    auto group = groups.begin();
    while (group != groups.end() && group->first != name) ++group;
    if (group == groups.end()) {
      groups.emplace_back(name, address_text(peer));
    } else {
      group->second += ", " + address_text(peer);
    }
  }
  std::string text;
  for (const auto& [name, peers] : groups) text += (text.empty() ? "" : "; ") + name + " for " + peers;
  return text;
}

}  // namespace

std::string visit_log_line(const std::string& text, std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  // The stamp takes 19 characters and its terminator, so 32 bytes leave room.
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%m-%d-%Y %H:%M:%S", &local);
  return std::string(stamp) + " " + cleaned(text);
}

void LeagueLog::note(const std::string& text, std::time_t now) {
  const std::string said = cleaned(text);
  std::fprintf(stderr, "dicey-league: %s\n", said.c_str());
  if (home_.empty()) return;
  // A log that cannot be written must not stop the run. The failure goes to stderr alone, since
  // passing it back to note would try the same log again.
  try {
    platform::FileSystem(*disk_, home_)
        .append_line("DICEY.LOG", visit_log_line("dicey-league: " + said, now));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dicey-league: %s\n", cleaned(e.what()).c_str());
  }
}

void LeagueLog::refuse(const std::string& text, std::time_t now) {
  // Counted before note runs, so the total does not depend on the log being written.
  ++refusals_;
  note(text, now);
}

std::string LeagueLog::summary(const std::string& command, const std::string& inbound) const {
  std::string text = "dicey-league " + command + ": ";
  const bool toss = command == "toss";
  // One refused or left file, or anything queued or busy, is enough to get the full counts
  // instead.
  if (toss && taken_ == 0 && refusals_ == 0 && left_ == 0 && queued_.empty() && busy_.empty()) {
    return text + "nothing waits in the inbound " + inbound;
  }
  std::string parts;
  const auto add = [&parts](const std::string& part) { parts += (parts.empty() ? "" : "; ") + part; };
  if (toss) {
    add("took " + std::to_string(taken_) + ", refused " + std::to_string(refusals_) + ", left " +
        std::to_string(left_) + " for the next run");
  } else if (refusals_ != 0) {
    // Refusals reached stderr through note as they happened, so the count is enough here.
    add(std::to_string(refusals_) + " failed, as said above");
  }
  if (!queued_.empty()) add("queued " + grouped(queued_));
  if (!busy_.empty()) add("the mailer is in session, so waiting for the next run: " + grouped(busy_));
  // Without this a send with nothing to report would end at the colon. After two refusals and
  // nothing queued or busy it reads "2 failed, as said above; queued nothing".
  if (!toss && queued_.empty() && busy_.empty()) add("queued nothing");
  return text + parts;
}

}  // namespace league
