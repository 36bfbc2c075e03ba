// Timings of the account file at 1,000, 100,000 and 1,000,000 players: finding a
// player whose record is the last one (a search of the whole file) and rebuilding
// the high rollers list. Each size's file is made once, in a scratch directory
// removed at exit; after the first pass it is read from the page cache.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include "accounts/account_file.h"
#include "accounts/player_key.h"
#include "accounts/player_record.h"

namespace {

class ScratchFiles {
 public:
  ScratchFiles() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "dicey-bench-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
  }
  ~ScratchFiles() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::string& dir() const { return dir_; }

  // The account file of `players` records, player i named "PLAYER <i>".
  const std::string& accounts(std::int64_t players) {
    auto [it, made] = files_.try_emplace(players);
    if (!made) return it->second;
    it->second = dir_ + "/accounts-" + std::to_string(players) + ".dat";
    std::ofstream out(it->second, std::ios::binary | std::ios::trunc);
    for (std::int64_t i = 1; i <= players; ++i) {
      accounts::PlayerRecord r;
      r.player_name = accounts::name_field(player_key(i));
      r.player_wallet = static_cast<float>((i * 7919) % 100000);
      r.save_date = accounts::date_field("01-02-2024");
      r.reserved.fill(' ');
      const accounts::RecordBytes bytes = accounts::encode_record(r);
      out.write(bytes.data(), bytes.size());
    }
    return it->second;
  }

  static std::string player_key(std::int64_t i) { return "PLAYER " + std::to_string(i); }

 private:
  std::string dir_;
  std::map<std::int64_t, std::string> files_;
};

ScratchFiles& scratch() {
  static ScratchFiles files;
  return files;
}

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

void rebuild_list(benchmark::State& state) {
  const std::string& path = scratch().accounts(state.range(0));
  const std::string hicard = scratch().dir() + "/hicard.scr";
  accounts::AccountFile file(path, true);
  for (auto _ : state) {
    file.update_high_rollers(hicard, [] {});
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(find_player)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(rebuild_list)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
