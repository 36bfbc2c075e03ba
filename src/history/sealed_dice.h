// Dice anyone can check. Each hand is thrown from a fresh 32-byte secret; before its
// first throw the caller sees the seal, the SHA-256 of the secret, and after its last the
// secret itself. Die D of throw N of the hand is
//   x = the first 8 bytes, big-endian, of HMAC-SHA256(secret, "throw N die D")
//   face = [1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 6][floor(12 x / 2^64)]
// which is the table's die: 1 with 1/12, 2 to 5 with 1/6 each, 6 with 1/4.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "history/visit_history.h"
#include "table/hand_dice.h"

namespace history {

using Secret = std::array<std::uint8_t, 32>;

std::int16_t sealed_face(const Secret& secret, int number, int die);
// Lower-case hex of the secret's SHA-256.
std::string seal_of(const Secret& secret);
std::string hex_of(const Secret& secret);
// The secret from its 64 hex digits, none from anything else.
std::optional<Secret> secret_from_hex(std::string_view text);

class SealedDice : public table::HandDice {
 public:
  // Keeps each seal and secret in `history` when there is one.
  explicit SealedDice(VisitHistory* history) : history_(history) {}

  std::string begin_hand() override;
  std::int16_t die(int number, int die) override;
  std::string end_hand() override;
  // A visit that ends mid-hand still keeps the hand's secret.
  void close();

 private:
  VisitHistory* history_;
  Secret secret_{};
  int hand_ = 0;
  bool open_ = false;
};

}  // namespace history
