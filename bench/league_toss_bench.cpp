// The hub's toss for 50, 100 and 250 members: every member's score file of 50 players
// waiting in the secure inbound, each newer than the one held; the toss checks them,
// keeps them, merges the standings and queues them for every member. The files are
// written while the clock stands, so only the toss is timed; the complexity line
// shows how the time grows with the members. HubTossSigned is the same league with a
// key for every member: each file's signature checked, each member's standings its own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/league/league_file.h"
#include "tools/league/league_rig.h"

namespace {

constexpr std::time_t day_one = 1798135200;

league::LeagueFile scores_of(const league::RigBbs& member, std::time_t made) {
  league::LeagueFile file;
  file.kind = league::FileKind::scores;
  file.league = "DICEY High Rollers League";
  file.from = member.address;
  file.bbs = member.name;
  file.made = league::made_text(made);
  for (std::size_t i = 0; i < league::max_players; ++i) {
    file.players.push_back({static_cast<float>(1000 + member.address.node * 7 + i * 13),
                            "12-24-2026",
                            "PLAYER " + std::to_string(i),
                            {}});
  }
  return file;
}

std::string key_of(std::size_t member, bool keyed) {
  return keyed ? "the key of BBS " + std::to_string(member + 1) : "";
}

void toss_for(benchmark::State& state, bool keyed) {
  const auto members = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> names;
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < members; ++i) {
    names.push_back("BBS " + std::to_string(i + 1));
    keys.push_back(key_of(i, keyed));
  }
  const league::LeagueRig rig(names);
  if (keyed) rig.share_keys(keys);
  std::time_t now = day_one;
  for (auto _ : state) {
    state.PauseTiming();
    now += 60;
    for (std::size_t i = 0; i < members; ++i) {
      const league::RigBbs& member = rig.member(i);
      char name[16];
      std::snprintf(name, sizeof name, "%04X%04X.DLS", member.address.net, member.address.node);
      league::write_file_text(rig.hub().inbound + "/" + name,
                              league::write_league_file(scores_of(member, now), keys[i]));
    }
    state.ResumeTiming();
    if (rig.toss(rig.hub(), now) != 0) state.SkipWithError("the toss refused a file");
  }
  state.SetComplexityN(state.range(0));
  state.counters["members"] = static_cast<double>(members);
}

void HubToss(benchmark::State& state) {
  toss_for(state, false);
}

void HubTossSigned(benchmark::State& state) {
  toss_for(state, true);
}

BENCHMARK(HubToss)->Arg(50)->Arg(100)->Arg(250)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(HubTossSigned)
    ->Arg(50)
    ->Arg(100)
    ->Arg(250)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
