// A flush goes in one transaction, begun with the write lock so that a lock held
// elsewhere is waited for once: a failure leaves the rows of the flushes before it
// and none of its own.
#include "history/visit_history.h"

#include <cstdio>
#include <exception>

#include "history/bulletin.h"
#include "table/expected_return.h"

#include "table/bet_kinds.h"

namespace history {

template <typename Write>
void VisitHistory::guarded(Write write) {
  if (!failure_.empty()) return;
  try {
    write();
  } catch (const std::exception& e) {
    failure_ = e.what();
    db_.reset();
  }
}

void VisitHistory::queue(std::function<void(Database&)> write) {
  if (failure_.empty()) waiting_.push_back(std::move(write));
}

void VisitHistory::flush() {
  if (waiting_.empty()) return;
  std::vector<std::function<void(Database&)>> writes;
  writes.swap(waiting_);
  // A write that fails drops the connection, and with it the transaction.
  guarded([&] {
    db_->prepared("BEGIN IMMEDIATE").run();
    for (const auto& write : writes) write(*db_);
    db_->prepared("COMMIT").run();
  });
}

VisitHistory::VisitHistory(const std::string& path, const VisitStart& start) : player_(start.player) {
  guarded([&] {
    db_ = std::make_unique<Database>(path, busy_ms);
    db_->prepared("INSERT INTO visits (player, node, started, wallet_start) VALUES (?1, ?2, ?3, ?4)")
        .bind(1, start.player)
        .bind(2, start.node)
        .bind(3, start.started)
        .bind(4, static_cast<double>(start.wallet))
        .run();
    visit_ = db_->last_row();
  });
}

VisitHistory::~VisitHistory() {
  flush();
}

void VisitHistory::thrown(const table::ThrowEvent& event) {
  if (hand_over_) {
    ++hand_;
    hand_over_ = false;
    hand_rolls_ = hand_points_ = 0;
  }
  ++hand_rolls_;
  if (event.made == table::Made::point_made) ++hand_points_;
  ++throws_;
  settlements_ = 0;
  if (event.made == table::Made::seven_out) hand_over_ = true;
  queue([visit = visit_, number = throws_, hand = hand_, event](Database& db) {
    db.prepared(
          "INSERT INTO throws (visit, number, hand, first_die, second_die, point_before, made)"
          " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
        .bind(1, visit)
        .bind(2, std::int64_t{number})
        .bind(3, std::int64_t{hand})
        .bind(4, std::int64_t{event.first_die})
        .bind(5, std::int64_t{event.second_die})
        .bind(6, static_cast<std::int64_t>(event.point_before))
        .bind(7, table::made_name(event.made))
        .run();
  });
}

void VisitHistory::settled(const table::SettlementEvent& event) {
  ++settlements_;
  queue([visit = visit_, number = throws_, seq = settlements_, event](Database& db) {
    db.prepared(
          "INSERT INTO settlements (visit, throw, seq, kind, stake, returned, result)"
          " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
        .bind(1, visit)
        .bind(2, std::int64_t{number})
        .bind(3, std::int64_t{seq})
        .bind(4, table::kind_info(event.kind).name)
        .bind(5, std::int64_t{event.stake})
        .bind(6, static_cast<std::int64_t>(event.returned))
        .bind(7, table::result_name(event.result))
        .run();
  });
}

void VisitHistory::sealed(int hand, const std::string& seal) {
  queue([visit = visit_, hand, seal](Database& db) {
    db.prepared("INSERT INTO hands (visit, hand, seal) VALUES (?1, ?2, ?3)")
        .bind(1, visit)
        .bind(2, std::int64_t{hand})
        .bind(3, seal)
        .run();
  });
}

void VisitHistory::unsealed(int hand, const std::string& secret) {
  queue([visit = visit_, hand, secret](Database& db) {
    db.prepared("UPDATE hands SET secret = ?3 WHERE visit = ?1 AND hand = ?2")
        .bind(1, visit)
        .bind(2, std::int64_t{hand})
        .bind(3, secret)
        .run();
  });
}

bool VisitHistory::write_bulletin(const platform::Disk& disk, const std::string& path) {
  flush();
  if (!failure_.empty()) return false;
  try {
    const std::unique_ptr<platform::NewContents> out = disk.replace(path);
    out->write(stats_bulletin(*db_));
    out->commit();
    return true;
  } catch (const std::exception&) {
    // A bulletin missed is rebuilt by the next visit; the history itself is whole.
    return false;
  }
}

void VisitHistory::ended(const std::string& ended, float wallet, const std::string& ending) {
  queue([visit = visit_, ended, wallet, ending](Database& db) {
    db.prepared("UPDATE visits SET ended = ?2, wallet_end = ?3, ending = ?4 WHERE id = ?1")
        .bind(1, visit)
        .bind(2, ended)
        .bind(3, static_cast<double>(wallet))
        .bind(4, ending)
        .run();
  });
  flush();
}

}  // namespace history

namespace history {
namespace {

std::string money(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace

std::vector<std::string> VisitHistory::history_lines() {
  // The screen shows every throw up to the one the caller has just seen.
  flush();
  std::vector<std::string> lines;
  guarded([&] {
    lines.push_back("Last throws at this table:");
    // The visits lead, newest first by their index, so the scan ends with the eighth throw.
    Statement recent(db_->handle(),
                     "SELECT t.first_die, t.second_die, t.made FROM visits v CROSS JOIN throws t"
                     " ON t.visit = v.id ORDER BY v.started DESC, t.visit DESC, t.number DESC LIMIT 8");
    while (recent.step()) {
      const std::int64_t a = recent.integer(0), b = recent.integer(1);
      lines.push_back("  " + std::to_string(a) + " + " + std::to_string(b) + " = " +
                      padded(std::to_string(a + b), 2) + "  " + recent.text(2));
    }
    lines.push_back("This shooter's hand: " + std::to_string(hand_over_ ? 0 : hand_rolls_) + " rolls, " +
                    std::to_string(hand_points_) + (hand_points_ == 1 ? " point made" : " points made"));

    Statement figures(db_->handle(),
                      "SELECT (SELECT count(*) FROM visits WHERE player = ?1),"
                      " (SELECT count(*) FROM throws t JOIN visits v ON v.id = t.visit WHERE v.player = ?1),"
                      " (SELECT coalesce(max(n), 0) FROM (SELECT count(*) AS n FROM throws t JOIN visits v"
                      "   ON v.id = t.visit WHERE v.player = ?1 GROUP BY t.visit, t.hand)),"
                      " (SELECT coalesce(max(s.returned - s.stake), 0) FROM settlements s JOIN visits v"
                      "   ON v.id = s.visit WHERE v.player = ?1 AND s.result = 'won')");
    figures.bind(1, player_);
    figures.step();
    lines.push_back("Your figures: " + std::to_string(figures.integer(0)) + " visits, " +
                    std::to_string(figures.integer(1)) + " throws, longest hand " +
                    std::to_string(figures.integer(2)) + " rolls, biggest win $" +
                    std::to_string(figures.integer(3)));

    Statement by_kind(db_->handle(),
                      "SELECT s.kind, sum(s.stake), sum(s.returned - s.stake) FROM settlements s"
                      " JOIN visits v ON v.id = s.visit WHERE v.player = ?1 GROUP BY s.kind ORDER BY s.kind");
    by_kind.bind(1, player_);
    bool header = false;
    while (by_kind.step()) {
      if (!header) {
        lines.push_back("  Bet kind          Staked   Won/lost  On average");
        header = true;
      }
      const std::string kind = by_kind.text(0);
      const double staked = static_cast<double>(by_kind.integer(1));
      double average = 0;
      for (int code = 1; code <= table::kind_count; ++code) {
        const table::KindInfo& info = table::kind_info(table::kind_of(static_cast<std::int16_t>(code)));
        if (info.name == kind) average = staked * (table::expected_return(info.kind) - 1);
      }
      std::string row = "  " + kind;
      row.resize(18, ' ');
      lines.push_back(row + padded(std::to_string(by_kind.integer(1)), 8) +
                      padded(std::to_string(by_kind.integer(2)), 11) + padded(money(average), 12));
    }
  });
  if (!failure_.empty()) return {"The table's history is not available."};
  return lines;
}

}  // namespace history
