// A throw's number in its hand is its place among the hand's throws, so a row taken
// out of a hand shows up as every later throw of the hand failing.
#include "history/verify.h"

#include <map>
#include <set>
#include <utility>

#include "history/sealed_dice.h"

namespace history {
namespace {

struct Hand {
  std::string seal;
  std::string secret;
};

std::string throw_name(std::int64_t visit, std::int64_t number) {
  return "visit " + std::to_string(visit) + " throw " + std::to_string(number);
}

}  // namespace

Verification verify_throws(Database& db, std::optional<std::int64_t> visit) {
  Verification result;
  std::map<std::pair<std::int64_t, std::int64_t>, Hand> hands;
  Statement read_hands(
      db.handle(),
      "SELECT visit, hand, seal, coalesce(secret, '') FROM hands WHERE ?1 IS NULL OR visit = ?1");
  if (visit) read_hands.bind(1, *visit);
  while (read_hands.step())
    hands[{read_hands.integer(0), read_hands.integer(1)}] = {read_hands.text(2), read_hands.text(3)};

  std::set<std::int64_t> sealed_visits;
  for (const auto& [key, hand] : hands) sealed_visits.insert(key.first);
  std::set<std::pair<std::int64_t, std::int64_t>> bad_hands;
  for (const auto& [key, hand] : hands) {
    const auto secret = secret_from_hex(hand.secret);
    const std::string name = "visit " + std::to_string(key.first) + " hand " + std::to_string(key.second);
    if (!secret) {
      result.faults.push_back(name + ": no secret was kept");
      bad_hands.insert(key);
    } else if (seal_of(*secret) != hand.seal) {
      result.faults.push_back(name + ": the secret does not give the seal " + hand.seal);
      bad_hands.insert(key);
    }
  }

  Statement read_throws(db.handle(),
                        "SELECT visit, number, hand, first_die, second_die,"
                        " row_number() OVER (PARTITION BY visit, hand ORDER BY number)"
                        " FROM throws WHERE ?1 IS NULL OR visit = ?1 ORDER BY visit, number");
  if (visit) read_throws.bind(1, *visit);
  std::set<std::int64_t> unsealed;
  while (read_throws.step()) {
    const std::int64_t v = read_throws.integer(0), number = read_throws.integer(1),
                       hand_no = read_throws.integer(2);
    if (sealed_visits.count(v) == 0) {
      unsealed.insert(v);
      continue;
    }
    ++result.throws_checked;
    const auto hand = hands.find({v, hand_no});
    if (hand == hands.end()) {
      result.faults.push_back(throw_name(v, number) + ": its hand " + std::to_string(hand_no) +
                              " was not sealed");
      continue;
    }
    if (bad_hands.count(hand->first) != 0) continue;
    const Secret secret = *secret_from_hex(hand->second.secret);
    const int in_hand = static_cast<int>(read_throws.integer(5));
    const std::int64_t first = read_throws.integer(3), second = read_throws.integer(4);
    const int want_first = sealed_face(secret, in_hand, 1), want_second = sealed_face(secret, in_hand, 2);
    if (first != want_first || second != want_second) {
      result.faults.push_back(throw_name(v, number) + ": kept as " + std::to_string(first) + " and " +
                              std::to_string(second) + ", the secret gives " + std::to_string(want_first) +
                              " and " + std::to_string(want_second));
    }
  }
  result.visits_checked = static_cast<long>(sealed_visits.size());
  result.unsealed.assign(unsealed.begin(), unsealed.end());
  return result;
}

}  // namespace history
