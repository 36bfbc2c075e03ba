// The account file from any bytes, against a small model of its records: find, create
// and save touch exactly the caller's record, and the high rollers list holds the ten
// largest positive wallets, the earlier record first among equals.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "accounts/account_file.h"
#include "fuzz_check.h"
#include "platform/text/number_text.h"
#include "support/temp_dir.h"

namespace {

constexpr std::size_t length = 45;
const std::string today = "03-15-1997";

std::string name_field(const std::string& key) {
  std::string name = key.substr(0, 25);
  name.resize(25, ' ');
  return name;
}

float wallet_at(const std::string& file, std::size_t record_no) {
  const auto* p = reinterpret_cast<const unsigned char*>(file.data() + (record_no - 1) * length + 25);
  const std::uint32_t bits = p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
  float wallet;
  std::memcpy(&wallet, &bits, sizeof wallet);
  return wallet;
}

std::string record(const std::string& key, float wallet) {
  std::uint32_t bits;
  std::memcpy(&bits, &wallet, sizeof bits);
  std::string bytes = name_field(key);
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(bits >> (8 * i) & 0xFF);
  return bytes + today + "      ";
}

void put(std::string& file, std::size_t record_no, const std::string& bytes) {
  const std::size_t at = (record_no - 1) * length;
  if (file.size() < at + length) file.resize(at + length);
  file.replace(at, length, bytes);
}

std::string high_rollers(const std::string& file) {
  std::vector<std::pair<float, std::size_t>> ranked;
  for (std::size_t n = 1; n <= file.size() / length; ++n) {
    // A wallet that is no finite number counts as 0, and 0 is never listed.
    const float wallet = wallet_at(file, n);
    if (std::isfinite(wallet) && wallet > 0) ranked.emplace_back(wallet, n);
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string text = " \r\n \r\nLUCKY SEVENS  &  DICEY      HIGH ROLLERS\r\n" + std::string(40, '-') + "\r\n";
  for (std::size_t i = 0; i < ranked.size() && i < 10; ++i) {
    text += (i < 9 ? " " : "") + platform::number_text(static_cast<int>(i + 1)) + "- ";
    text += file.substr((ranked[i].second - 1) * length, 25) + "$" + platform::number_text(ranked[i].first) +
            "\r\n";
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  std::string model = in.ConsumeRandomLengthString(length * 24);
  const fakes::TempDir dir;
  dir.write("PLAYERS.DAT", model);
  const std::string keys[] = {"JOHN Doe", "ANN Lee", "BOB%Ray", "ABCDEFGHIJKLMNOPQRSTUVWXY",
                              "ABCDEFGHIJKLMNOPQRSTUVWXYZ0"};
  for (int visit = 0; visit < 4 && in.remaining_bytes() > 0; ++visit) {
    const std::size_t pick = in.ConsumeIntegralInRange<std::size_t>(0, 5);
    const std::string key = pick < 5 ? keys[pick] : in.ConsumeRandomLengthString(30);

    // The model: the first record that holds the name, else the last free one, else the end.
    const std::string name = name_field(key);
    std::size_t found = 0, free_record = 0;
    for (std::size_t n = 1; n <= model.size() / length && found == 0; ++n) {
      const std::string stored = model.substr((n - 1) * length, 25);
      if (stored == name) found = n;
      if (stored.find('%') != std::string::npos) free_record = n;
    }
    const std::size_t record_no = found ? found : free_record ? free_record : model.size() / length + 1;
    const float stored_wallet = found ? wallet_at(model, found) : 3000.0f;
    if (!found) put(model, record_no, record(key, 3000));

    // The accounts layer's use: open_account, wallet, record_no, save_account, update_high_rollers.
    accounts::AccountFile file(dir.file("PLAYERS.DAT"), false);
    file.open_account(key, today);
    fuzz::check(file.record_no() == record_no, "the caller's record is the one the model chooses");
    const float counted = std::isfinite(stored_wallet) ? stored_wallet : 0.0f;
    fuzz::check(file.wallet() == counted, "the wallet is the stored one, 0 when it is no finite number");
    fuzz::check(dir.read("PLAYERS.DAT") == model, "finding or creating touches only a new record");

    const float wallet = static_cast<float>(in.ConsumeIntegralInRange<int>(-100, 2000000)) / 4;
    file.save_account(wallet, today);
    // A wallet is never stored below 0.
    put(model, record_no, record(key, std::max(wallet, 0.0f)));
    fuzz::check(dir.read("PLAYERS.DAT") == model, "saving rewrites only the caller's record");

    file.update_high_rollers(dir.file("hicard.scr"), [] {});
    file.close();
    fuzz::check(dir.read("hicard.scr") == high_rollers(model), "the list holds the ten largest wallets");
  }
  return 0;
}
