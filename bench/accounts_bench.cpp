// Timings of the account file at 1,000, 100,000 and 1,000,000 players: finding a
// returning player whose record is the last one (a search of the whole file), a new
// player who takes the last free record (the search, the free marks and the claim),
// and rebuilding the high rollers list; and 1, 4 and 16 nodes searching at once.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "accounts/account_file.h"
#include "accounts/player_record.h"
#include "scratch_files.h"

namespace {

using bench::scratch;
using bench::ScratchFiles;

void find_player(benchmark::State& state) {
  const std::string& path = scratch().accounts(state.range(0));
  const std::string key = ScratchFiles::player_key(state.range(0));
  for (auto _ : state) {
    accounts::AccountFile file(path, true);
    file.open_account(key, "01-02-2024");
    benchmark::DoNotOptimize(file.wallet());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Puts record `record_no` back as it was made, outside the timing.
void restore(const std::string& path, std::int64_t record_no) {
  const accounts::RecordBytes bytes = accounts::encode_record(ScratchFiles::record_of(record_no));
  const int fd = ::open(path.c_str(), O_WRONLY);
  const auto offset =
      static_cast<off_t>((record_no - 1) * static_cast<std::int64_t>(accounts::record_length));
  const bool whole =
      fd >= 0 && ::pwrite(fd, bytes.data(), bytes.size(), offset) == static_cast<ssize_t>(bytes.size());
  if (fd >= 0) ::close(fd);
  if (!whole) throw std::runtime_error("cannot restore " + path);
}

void new_player(benchmark::State& state) {
  const std::string& path = scratch().accounts(state.range(0));
  std::int64_t last_free = 0;
  for (std::int64_t i = 1; i <= state.range(0); ++i) {
    if (ScratchFiles::player_key(i)[0] == '%') last_free = i;
  }
  for (auto _ : state) {
    {
      accounts::AccountFile file(path, true);
      file.open_account("NEW Player", "01-02-2024");
      benchmark::DoNotOptimize(file.record_no());
    }
    state.PauseTiming();
    if (last_free != 0) {
      restore(path, last_free);
    } else {
      ::truncate(path.c_str(), static_cast<off_t>(state.range(0) * 45));
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void rebuild_list(benchmark::State& state) {
  const std::string& path = scratch().accounts(state.range(0));
  const std::string hicard = scratch().dir() + "/hicard.scr";
  accounts::AccountFile file(path, true);
  for (auto _ : state) {
    file.update_high_rollers(hicard, [] {});
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Nodes searching the same 1,000,000-player file at once, one thread each with its
// own open of the file, as separate doors have: they read side by side under shared
// locks, so the time per search grows only with what the machine can give them.
void find_player_on_nodes(benchmark::State& state) {
  const std::string path = [] {
    static std::mutex made;
    const std::lock_guard<std::mutex> hold(made);
    return scratch().accounts(1'000'000);
  }();
  const std::string key = ScratchFiles::player_key(1'000'000 - state.thread_index());
  for (auto _ : state) {
    accounts::AccountFile file(path, true);
    file.open_account(key, "01-02-2024");
    benchmark::DoNotOptimize(file.wallet());
  }
}

BENCHMARK(find_player)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(new_player)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(rebuild_list)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(find_player_on_nodes)
    ->Threads(1)
    ->Threads(4)
    ->Threads(16)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
