// The 45-byte record layout and the player key made from the caller's names.
#include <gtest/gtest.h>

#include <ostream>

#include <span>
#include <string>

#include "account_bytes.h"
#include "accounts/player_key.h"
#include "accounts/player_record.h"

namespace {

using account_bytes::record;

std::span<const char, accounts::record_length> as_record(const std::string& bytes) {
  return std::span<const char, accounts::record_length>(bytes.data(), accounts::record_length);
}

TEST(PlayerRecord, WalletIsLittleEndianSingleAtOffset25) {
  // 3000 as an IEEE 754 single is 0x453B8000.
  const std::string bytes = std::string("JOHN Doe") + std::string(17, ' ') +
                            std::string("\x00\x80\x3B\x45", 4) + "12-31-1999" + "      ";
  const accounts::PlayerRecord r = accounts::decode_record(as_record(bytes));
  EXPECT_EQ(r.player_wallet, 3000.0f);
  EXPECT_EQ(std::string(r.player_name.begin(), r.player_name.end()), "JOHN Doe                 ");
  EXPECT_EQ(std::string(r.save_date.begin(), r.save_date.end()), "12-31-1999");

  const accounts::RecordBytes back = accounts::encode_record(r);
  EXPECT_EQ(std::string(back.begin(), back.end()), bytes);
}

TEST(PlayerRecord, KeepsEveryByteItDoesNotInterpret) {
  // Bytes no blank-padded text would hold, in every field, including a wallet that is not a number.
  std::string bytes = record("ANN\x01\xff", 0, std::string("\x7f\x80-xx-\xfe\x00\x01", 10),
                             std::string("\x00\xff\x10 z\x80", 6));
  ASSERT_EQ(bytes.size(), 45u);
  bytes.replace(25, 4, std::string("\x01\x00\xc0\x7f", 4));
  const accounts::RecordBytes back = accounts::encode_record(accounts::decode_record(as_record(bytes)));
  EXPECT_EQ(std::string(back.begin(), back.end()), bytes);
}

TEST(PlayerRecord, NameFieldIsCutOrPaddedTo25) {
  const auto field = [](const std::string& key) {
    const accounts::NameField f = accounts::name_field(key);
    return std::string(f.begin(), f.end());
  };
  EXPECT_EQ(field("JOHN Doe"), "JOHN Doe                 ");
  EXPECT_EQ(field("ABCDEFGHIJKLMNOPQRSTUVWXY"), "ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_EQ(field("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"), "ABCDEFGHIJKLMNOPQRSTUVWXY");
}

struct KeyCase {
  std::string first;
  std::string rest;
  std::string key;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << '"' << c.first << "\" + \"" << c.rest << '"';
}

class PlayerKey : public testing::TestWithParam<KeyCase> {};

TEST_P(PlayerKey, IsFirstNameBlankAndRaisedTail) {
  EXPECT_EQ(accounts::make_player_key(GetParam().first, GetParam().rest), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlayerKey,
    testing::Values(KeyCase{"JOHN", "DOE", "JOHN Doe"}, KeyCase{"JOHN", "DOERR", "JOHN Doerr"},
                    KeyCase{"JOHN", "", "JOHN "},  // a single-word full name
                    KeyCase{"MARY", "VAN DYKE", "MARY Van@dyke"},
                    KeyCase{"ANNE", "SMITH-JONES", "ANNE SmithMjones"},
                    KeyCase{"bob", "x", "bob x"},        // the first character of the rest is never raised
                    KeyCase{"LI", "A\xdf", "LI A\xff"},  // 223 raised is 255, still a character
                    KeyCase{"LI", "A\xe0\xff", "LI A\xe0\xff"}  // 224 and above would pass 255: kept
                    ));

}  // namespace
