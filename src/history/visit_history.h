// One visit's history in DICEY.DB: its row in visits, then each throw and settlement as
// the table tells them. Those wait in order in memory until flush(), which the door calls
// once the caller has the reply, so no lock another node holds can hold the reply up.
// The first write that fails (a lock held too long, a full disk, a damaged file) ends
// the recording for the rest of the visit and is kept to be logged once; the game never
// sees it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/database.h"
#include "platform/files/disk.h"
#include "table/history_view.h"
#include "table/throw_recorder.h"

namespace history {

struct VisitStart {
  std::string player;
  std::string node;
  std::string started;  // "YYYY-MM-DD HH:MM:SS"
  float wallet = 0;
};

class VisitHistory : public table::ThrowRecorder, public table::HistoryView {
 public:
  // How long a write waits for another node's lock before it gives up.
  static constexpr int busy_ms = 250;

  VisitHistory(const std::string& path, const VisitStart& start);
  // Writes what is still waiting.
  ~VisitHistory() override;

  void thrown(const table::ThrowEvent& event) override;
  void settled(const table::SettlementEvent& event) override;
  // A sealed hand's seal as it begins, and its secret once it has ended.
  void sealed(int hand, const std::string& seal);
  void unsealed(int hand, const std::string& secret);
  // Closes the visit's row, after every row still waiting.
  void ended(const std::string& ended, float wallet, const std::string& ending);
  // Writes the waiting rows in one transaction.
  void flush();
  // Rebuilds the stats.scr bulletin at `path` on `disk`; false when it could not be.
  bool write_bulletin(const platform::Disk& disk, const std::string& path);
  // The last throws at the table, the hand under way and the player's own figures.
  std::vector<std::string> history_lines() override;

  // The visit's row, 0 when it could not be written.
  std::int64_t visit() const { return visit_; }
  int hand() const { return hand_; }
  // Why the history stopped being written; empty while it is.
  const std::string& failure() const { return failure_; }

 private:
  template <typename Write>
  void guarded(Write write);
  // `write` is kept to run, in turn, at the next flush.
  void queue(std::function<void(Database&)> write);

  std::unique_ptr<Database> db_;
  std::vector<std::function<void(Database&)>> waiting_;
  std::int64_t visit_ = 0;
  int throws_ = 0;
  int hand_ = 1;
  bool hand_over_ = false;
  int settlements_ = 0;
  int hand_rolls_ = 0;
  int hand_points_ = 0;
  std::string player_;
  std::string failure_;
};

}  // namespace history
