// What a lost carrier saves, as dicey.ini's [carrier] on_loss says: nothing, or the
// wallet when the visit has lost; a winning visit cut off is never saved.
#include <gtest/gtest.h>

#include <ostream>

#include "door/door_rig.h"

namespace {

using fakes::DoorRig;

struct CarrierCase {
  const char* what;
  const char* settings;  // nullptr: no dicey.ini
  int first_die, second_die;
  std::string wallet;  // the four bytes of the single the record keeps
};

void PrintTo(const CarrierCase& c, std::ostream* os) {
  *os << c.what;
}

const std::string wallet_3000("\x00\x80\x3b\x45", 4);
const std::string wallet_2990("\x00\xe0\x3a\x45", 4);

class ALostCarrier : public testing::TestWithParam<CarrierCase> {};

TEST_P(ALostCarrier, SavesWhatTheSettingsSay) {
  const CarrierCase& c = GetParam();
  DoorRig rig;
  fakes::Caller caller;
  caller.speed = "2400";
  rig.write_caller(caller);
  rig.write_config("COM1");
  if (c.settings != nullptr) rig.io.dir.write("dicey.ini", c.settings);
  // A $10 field bet, thrown once: 1-1 pays 2 to 1 (3020), 2-3 loses it (2990).
  rig.random.values = {(c.first_die - 1) / 6.0 + 0.01, (c.second_die - 1) / 6.0 + 0.01};
  rig.io.line.type("c\r10\rt\r");
  rig.io.line.drop_carrier_after(30);
  rig.run();
  EXPECT_NE(rig.screen().find("No Carrier  -  Recycling..."), std::string::npos);
  EXPECT_EQ(rig.screen().find("Leaving The"), std::string::npos);
  EXPECT_EQ(rig.io.dir.read("PLAYERS.DAT").substr(25, 4), c.wallet);
  EXPECT_FALSE(rig.io.dir.exists("DOORPCH.ERR"));
}

INSTANTIATE_TEST_SUITE_P(Carrier, ALostCarrier,
                         testing::Values(CarrierCase{"a loss without dicey.ini", nullptr, 2, 3, wallet_3000},
                                         CarrierCase{"a loss with on_loss nothing",
                                                     "[carrier]\non_loss = nothing\n", 2, 3, wallet_3000},
                                         CarrierCase{"a loss with on_loss losses",
                                                     "[carrier]\non_loss = losses\n", 2, 3, wallet_2990},
                                         CarrierCase{"a win with on_loss losses",
                                                     "[carrier]\non_loss = losses\n", 1, 1, wallet_3000}));

}  // namespace
