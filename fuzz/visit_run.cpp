// The first byte picks the stored wallet and the caller's time, the rest is what the
// caller types; the dice come from a generator seeded by the input, so every run of an
// input is the same visit.
#include "visit_run.h"

#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "accounts/player_record.h"
#include "door/door_rig.h"
#include "fuzz_check.h"
#include "platform/line/telnet_line.h"
#include "support/line_proxy.h"
#include "table/table_state.h"

namespace fuzz {
namespace {

struct Watch {
  const table::TableState* state = nullptr;  // set once the visit exists
  const fakes::ScriptedRandom* random = nullptr;
  std::size_t draws_left = 0;  // random values left at the last command prompt
  double total = NAN;          // wallet plus stakes at the last command prompt
  double stakes = 0;
  double wallet = 0;

  void check_slots() const {
    int empty = 0;
    for (const table::BetSlot& slot : state->slots) {
      if (slot.bet_kind == table::BetKind::none) {
        ++empty;
        fuzz::check(slot.bet_amount == 0, "an empty slot holds 0");
      } else {
        const int kind = static_cast<int>(slot.bet_kind);
        fuzz::check(kind >= 1 && kind <= 30, "a bet is one of the thirty kinds");
        fuzz::check(slot.bet_amount > 0, "a bet stakes money");
      }
    }
    fuzz::check(state->bets_left == empty, "bets_left counts the empty slots");
  }

  // At each command prompt: money only appears through a throw's settlement.
  void at_prompt() {
    check_slots();
    const double stakes_now = static_cast<double>(table::stakes_on_table(*state));
    const double wallet_now = state->wallet;
    const double now = wallet_now + stakes_now;
    const bool thrown = random->values.size() != draws_left || random->values.empty();
    // Single precision rounds a large wallet by up to half a unit in its last place.
    const double slack = 1e-3 + std::fabs(wallet) * 0x1p-23 + std::fabs(wallet_now) * 0x1p-23;
    if (!std::isnan(total)) {
      if (thrown) {
        fuzz::check(now <= total + 31 * (stakes + std::fmax(wallet, 0)) + slack,
                    "a throw pays at most 30 to 1");
      } else {
        fuzz::check(now <= total + slack, "the wallet and the stakes never grow without a throw");
      }
    }
    total = now;
    stakes = stakes_now;
    wallet = wallet_now;
    draws_left = random->values.size();
  }
};

// The caller's line as the door sees it, watched on every key and every send.
class WatchedLine : public fakes::LineProxy {
 public:
  WatchedLine(fakes::ScriptedLine& line, Watch& watch) : LineProxy(line), watch_(watch) {}
  int read_char() override {
    if (watch_.state) watch_.check_slots();
    return LineProxy::read_char();
  }
  void send(std::string_view bytes, bool line_end) override {
    if (watch_.state && bytes.find("Select Bet  or  (?)  > ") != std::string_view::npos) watch_.at_prompt();
    LineProxy::send(bytes, line_end);
  }

 private:
  Watch& watch_;
};

std::uint64_t next(std::uint64_t& s) {
  s ^= s << 13;
  s ^= s >> 7;
  s ^= s << 17;
  return s;
}

}  // namespace

void run_visit(const std::uint8_t* data, std::size_t size, bool telnet) {
  if (size == 0) return;
  const float wallets[] = {3000, 5, 4.5f, 7, 250, 100000, 16777216, 3e9f};
  const float wallet = wallets[data[0] & 7];
  const float minutes[] = {60, 6, 2.5f, 0.5f};
  const std::string typed(reinterpret_cast<const char*>(data) + 1, size - 1);

  fakes::DoorRig rig;
  fakes::Caller caller;
  caller.speed = "2400";
  caller.allowed = 60 * minutes[data[0] >> 3 & 3];
  caller.ansi = data[0] & 0x20 ? "-1" : " 0";
  rig.write_caller(caller);
  rig.write_config("COM1");
  const accounts::PlayerRecord stored{
      accounts::name_field("JOHN Doe"), wallet, accounts::date_field("01-02-1997"), {}};
  const accounts::RecordBytes bytes = accounts::encode_record(stored);
  rig.io.dir.write("PLAYERS.DAT", std::string(bytes.begin(), bytes.end()));

  std::uint64_t seed = 0x9E3779B97F4A7C15u;
  for (char c : typed) seed = (seed ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
  for (std::size_t i = 0; i < 4 * size + 64; ++i) {
    rig.random.values.push_back(static_cast<double>(next(seed) >> 11) * 0x1p-53);
  }
  // Each line the caller types arrives a second after the one before.
  double delay = 0;
  for (std::size_t at = 0; at < typed.size();) {
    std::size_t end = typed.find('\r', at);
    end = end == std::string::npos ? typed.size() : end + 1;
    rig.io.line.type(typed.substr(at, end - at), delay);
    delay += 1;
    at = end;
  }

  Watch watch;
  watch.random = &rig.random;
  rig.machine.open_line = [&](const std::string&,
                              const std::string&) -> std::unique_ptr<platform::SerialLine> {
    auto line = std::make_unique<WatchedLine>(rig.io.line, watch);
    if (!telnet) return line;
    return std::make_unique<platform::TelnetLine>(std::move(line));
  };
  // The door layer's use: a Visit on the machine, its table's state, run().
  door::Visit visit(rig.machine, "DOOR.CFG");
  watch.state = &visit.table().state;
  visit.run();

  watch.check_slots();
  if (rig.io.dir.exists("DOORPCH.ERR")) return;
  const std::string file = rig.io.dir.read("PLAYERS.DAT");
  fuzz::check(file.size() == accounts::record_length, "the caller keeps the one record");
  const float saved =
      accounts::decode_wallet(std::span<const char, accounts::record_length>(file.data(), file.size()));
  fuzz::check(saved == visit.table().state.wallet, "the wallet the visit ends with is saved");
}

}  // namespace fuzz
