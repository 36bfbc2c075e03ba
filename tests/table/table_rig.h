// A table on a remote caller without ANSI, so that the bytes the caller received read
// as plain lines, with scripted dice and a scripted line. The state is the table's own.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "support/fakes.h"
#include "support/term_rig.h"
#include "table/bet_kinds.h"
#include "table/table.h"
#include "term/visit_end.h"

namespace table {

// Failure messages name the kind rather than dumping its bytes.
inline void PrintTo(BetKind kind, std::ostream* out) {
  *out << (kind == BetKind::none ? std::string_view("none") : kind_info(kind).name);
}

}  // namespace table

namespace table_test {

using table::BetKind;

struct TableRig : ::testing::Test {
  fakes::TermRig rig;
  fakes::ScriptedRandom random;
  table::Table table{rig.term, random};
  table::TableState& state = table.state;
  term::Terminal& terminal = rig.term;

  TableRig() { rig.make_remote(false); }

  // The caller's keys. (An empty item would stand in the line's queue for good.)
  void type(const std::string& keys) {
    if (!keys.empty()) rig.line.type(keys);
  }

  // The next throw shows these faces: u is put inside each face's range of 6u + 1.
  void roll(int first, int second) {
    random.values.push_back(face_u(first));
    random.values.push_back(face_u(second));
  }
  static double face_u(int face) { return (face - 1) / 6.0 + 0.01; }

  // Puts a bet into a slot as a placement would, its stake already out of the wallet.
  void put(int slot, BetKind kind, int stake) {
    state.slots[static_cast<std::size_t>(slot - 1)] = {kind, static_cast<std::int16_t>(stake)};
    --state.bets_left;
  }

  // What the caller received since the last call, one line per shown line: the line
  // ends become '\n' and the echoed Enter of an answer is dropped.
  std::string transcript() {
    std::string sent = rig.take_sent();
    std::string text;
    for (std::size_t i = 0; i < sent.size(); ++i) {
      if (sent.compare(i, 3, "\r\n\r") == 0) {
        text += '\n';
        i += 2;
      } else if (sent[i] != '\r') {
        text += sent[i];
      }
    }
    return text;
  }

  // Runs `step` until it returns or the script of keys runs out, which ends the visit
  // by the inactivity timeout; true when the visit ended.
  template <class Step>
  bool until_idle(Step step) {
    try {
      step();
    } catch (const term::LeaveDoor&) {
      return true;
    }
    return false;
  }
};

// True when `text` holds `part`.
inline bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace table_test
