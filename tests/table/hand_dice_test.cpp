// The table with its own dice and recorder handed in: a hand runs from its first throw
// to the seven-out (or "q"), its lines stand before and after it, the dice come from the
// hand and never from the random source, and the recorder hears each throw before the
// bets it settled, the bets a seven-out clears among them.
#include <deque>
#include <utility>
#include <vector>

#include "table_rig.h"

namespace table_test {
namespace {

struct ScriptedHands : table::HandDice {
  std::deque<std::int16_t> faces;
  std::vector<std::string>* events;
  int hands = 0;
  std::string begin_hand() override {
    events->push_back("begin");
    return "SEAL " + std::to_string(++hands);
  }
  std::int16_t die(int number, int die) override {
    events->push_back("throw " + std::to_string(number) + " die " + std::to_string(die));
    const std::int16_t face = faces.front();
    faces.pop_front();
    return face;
  }
  std::string end_hand() override {
    events->push_back("end");
    return "SECRET " + std::to_string(hands);
  }
};

struct Recording : table::ThrowRecorder {
  std::vector<std::string>* events;
  void thrown(const table::ThrowEvent& e) override {
    events->push_back("thrown " + std::to_string(e.first_die) + std::to_string(e.second_die) + " " +
                      table::made_name(e.made));
  }
  void settled(const table::SettlementEvent& e) override {
    events->push_back("settled " + std::string(table::kind_info(e.kind).name) + " " +
                      std::to_string(e.stake) + " " + std::to_string(e.returned) + " " +
                      table::result_name(e.result));
  }
};

class HandDice : public TableRig {
 protected:
  std::vector<std::string> events;
  ScriptedHands hands;
  Recording recording;
  HandDice() {
    state.wallet = 3000;
    hands.events = &events;
    recording.events = &events;
    table.set_hand_dice(&hands);
    table.set_recorder(&recording);
  }
};

TEST_F(HandDice, AHandEndsAtTheSevenOutAndTheNextBeginsWithItsOwnSeal) {
  // Pass line $10 and field $5; a natural, a point of 4 (no free odds), the seven-out, craps.
  hands.faces = {3, 4, 2, 2, 6, 1, 1, 1};
  type("d\r10\rc\r5\rt\rt\rn\rt\rt\rq\r");
  until_idle([&] { table.command_loop(); });
  EXPECT_EQ(events, (std::vector<std::string>{
                        "begin",
                        "throw 1 die 1",
                        "throw 1 die 2",
                        "thrown 34 natural",
                        "settled field 5 0 lost",
                        "throw 2 die 1",
                        "throw 2 die 2",
                        "thrown 22 point set",
                        "throw 3 die 1",
                        "throw 3 die 2",
                        "thrown 61 seven-out",
                        "settled pass_line 10 0 lost",
                        "end",
                        "begin",
                        "throw 1 die 1",
                        "throw 1 die 2",
                        "thrown 11 craps",
                        "end",
                    }));
  EXPECT_TRUE(random.seeds.empty());
  const std::string lines = transcript();
  EXPECT_TRUE(has(lines, "\nSEAL 1\n")) << lines;
  EXPECT_LT(lines.find("Dice DON'T PASS  -  All Bets Cleared..."), lines.find("SECRET 1")) << lines;
  EXPECT_LT(lines.find("SECRET 1"), lines.find("SEAL 2")) << lines;
  EXPECT_TRUE(has(lines, "\nSECRET 2\n")) << lines;
}

}  // namespace
}  // namespace table_test
