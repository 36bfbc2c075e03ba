// send: this BBS's top players as a score file, queued for the hub in the outbound,
// and the queueing that toss at the hub shares.
#include "tools/league/league_commands.h"

#include <sys/stat.h>

#include <chrono>
#include <stdexcept>

#include "tools/league/attach_queue.h"
#include "tools/league/bso_path.h"
#include "tools/league/flag_wait.h"
#include "tools/league/league_io.h"
#include "tools/league/longest_hand.h"
#include "tools/league/top_players.h"

namespace league {

// Gathers this BBS's top players into a score file and gets it to the hub. A member signs the file
// with its key and hands it to queue_for, which attaches it to the peer's flow file unless the
// mailer holds the busy flag. The hub has nobody to send to, so it stores its own scores and
// publishes the standings, which come back through queue_for once per member. The outbound is
// checked before anything is written.
void require_outbound(const LeagueHome& home) {
  // A misspelt outbound made here would be queued into and never read by the mailer.
  struct stat outbound {};
  if (::stat(home.outbound.c_str(), &outbound) != 0 || !S_ISDIR(outbound.st_mode)) {
    throw std::runtime_error("the outbound " + home.outbound +
                             " is no folder: name the mailer's outbound in league.cfg");
  }
}

// Returns false only when the peer stayed busy; other failures arrive as exceptions. The caller's
// place function writes the copy, so one routine serves signed, unsigned and linked files.
bool queue_for(const LeagueHome& home, LeagueLog& log, const FtnAddress& peer, const std::string& name,
               const std::function<void(const std::string& copy)>& place, std::time_t now) {
  require_outbound(home);
  const BsoPaths paths = bso_paths(home.outbound, home.config.address.zone, peer);
  const std::string folder = home.out_dir(peer);
  make_folders(folder);
  // One deadline covers all the tries: with a wait of 500 ms and a flag gone after 200, a second
  // wait gets at most 300. A wait of zero means a single try.
  const auto deadline = std::chrono::steady_clock::now() + home.busy_wait;
  while (queue_file_attach(*home.disk, paths, folder + "/" + name, place) == Queued::busy) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A flag that has gone only earns another try, since someone else may take it first.
    if (left.count() <= 0 || !wait_until_gone(paths.bsy, left)) {
      log.note("busy: " + address_text(peer) + " is in session; " + name + " waits for the next run", now);
      log.busy(name, peer);
      return false;
    }
  }
  log.queued(name, peer);
  return true;
}

int send_scores(const LeagueHome& home, LeagueLog& log, std::time_t now) {
  require_outbound(home);
  const LeagueConfig& config = home.config;
  LeagueFile scores;
  scores.kind = FileKind::scores;
  scores.league = config.name;
  scores.from = config.address;
  scores.bbs = config.bbs;
  scores.made = made_text(now);
  scores.players = top_players(home.players);
  if (config.longest_hand) scores.longest = table_longest_hand(home.home, log, now);
  // The hub's own scores must be in place before publishing, which reads them back along with the
  // members' files.
  if (config.is_hub()) {
    make_folders(home.league_dir() + "/members");
    replace_league_file(*home.disk, home.held_scores(config.address), write_league_file(scores));
    return publish_standings(home, log, now) ? 0 : 1;
  }
  const std::string bytes = write_league_file(scores, config.key);
  const auto place = [&](const std::string& copy) { replace_league_file(*home.disk, copy, bytes); };
  // The name comes from the sender's net and node in hex, so 21:1/101 sends 00010065.DLS every
  // time.
  return queue_for(home, log, config.hub, node_file_name(config.address, "DLS"), place, now) ? 0 : 1;
}

}  // namespace league
