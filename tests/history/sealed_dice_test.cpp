// The sealed dice against the published rule, worked out apart from DICEY (Python's
// hmac and hashlib on the secret 00 01 ... 1f), and a hand's seal and secret as shown.
#include <gtest/gtest.h>

#include "history/sealed_dice.h"

namespace {

using history::Secret;

Secret counting() {
  Secret secret{};
  for (std::size_t i = 0; i < secret.size(); ++i) secret[i] = static_cast<std::uint8_t>(i);
  return secret;
}

TEST(SealedDice, FollowTheRuleTheReadmePublishes) {
  const Secret secret = counting();
  EXPECT_EQ(history::seal_of(secret), "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd");
  struct Die {
    int number, die, face;
  };
  for (const Die& d : {Die{1, 1, 5}, Die{1, 2, 1}, Die{2, 1, 3}, Die{7, 2, 5}})
    EXPECT_EQ(history::sealed_face(secret, d.number, d.die), d.face)
        << "throw " << d.number << " die " << d.die;
  EXPECT_EQ(history::secret_from_hex(history::hex_of(secret)), secret);
  for (const char* bad : {"", "00", "0G0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"})
    EXPECT_FALSE(history::secret_from_hex(bad)) << bad;
}

TEST(SealedDice, AHandShowsTheSealOfTheSecretItShowsAtTheEnd) {
  history::SealedDice dice(nullptr);
  const std::string seal = dice.begin_hand();
  ASSERT_EQ(seal.substr(0, 12), "Dice seal   ");
  const int first = dice.die(1, 1), second = dice.die(1, 2);
  const std::string secret = dice.end_hand();
  ASSERT_EQ(secret.substr(0, 12), "Dice secret ");
  const auto opened = history::secret_from_hex(secret.substr(12));
  ASSERT_TRUE(opened) << secret;
  EXPECT_EQ(history::seal_of(*opened), seal.substr(12));
  EXPECT_EQ(history::sealed_face(*opened, 1, 1), first);
  EXPECT_EQ(history::sealed_face(*opened, 1, 2), second);
  // Each hand its own secret.
  EXPECT_NE(dice.begin_hand(), seal);
}

}  // namespace
