// Player files for the benchmarks, made once per size in a scratch directory that
// goes at exit; after the first pass they are read from the page cache, as a busy
// BBS's file is.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include "accounts/player_record.h"

namespace bench {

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
  ScratchFiles(const ScratchFiles&) = delete;
  ScratchFiles& operator=(const ScratchFiles&) = delete;

  const std::string& dir() const { return dir_; }

  // The account file of `players` records, player i named "PLAYER <i>", with a
  // free record ("%") every 1000 records, as players a sysop removed.
  const std::string& accounts(std::int64_t players) {
    auto [it, made] = files_.try_emplace(players);
    if (!made) return it->second;
    it->second = dir_ + "/accounts-" + std::to_string(players) + ".dat";
    std::ofstream out(it->second, std::ios::binary | std::ios::trunc);
    for (std::int64_t i = 1; i <= players; ++i) {
      const accounts::RecordBytes bytes = accounts::encode_record(record_of(i));
      out.write(bytes.data(), bytes.size());
    }
    return it->second;
  }

  static std::string player_key(std::int64_t i) {
    return (i % 1000 == 500 ? "%PLAYER " : "PLAYER ") + std::to_string(i);
  }

  static accounts::PlayerRecord record_of(std::int64_t i) {
    accounts::PlayerRecord r;
    r.player_name = accounts::name_field(player_key(i));
    r.player_wallet = static_cast<float>((i * 7919) % 100000);
    r.save_date = accounts::date_field("01-02-2024");
    r.reserved.fill(' ');
    return r;
  }

 private:
  std::string dir_;
  std::map<std::int64_t, std::string> files_;
};

inline ScratchFiles& scratch() {
  static ScratchFiles files;
  return files;
}

}  // namespace bench
