// Each write stands alone in autocommit: a throw kept is kept whole, and a failure
// midway leaves the rows before it.
#include "history/visit_history.h"

#include <exception>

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

VisitHistory::VisitHistory(const std::string& path, const VisitStart& start) {
  guarded([&] {
    db_ = std::make_unique<Database>(path, busy_ms);
    Statement(db_->handle(),
              "INSERT INTO visits (player, node, started, wallet_start) VALUES (?1, ?2, ?3, ?4)")
        .bind(1, start.player)
        .bind(2, start.node)
        .bind(3, start.started)
        .bind(4, static_cast<double>(start.wallet))
        .run();
    visit_ = db_->last_row();
  });
}

VisitHistory::~VisitHistory() = default;

void VisitHistory::thrown(const table::ThrowEvent& event) {
  if (hand_over_) {
    ++hand_;
    hand_over_ = false;
  }
  ++throws_;
  settlements_ = 0;
  if (event.made == table::Made::seven_out) hand_over_ = true;
  guarded([&] {
    Statement(db_->handle(),
              "INSERT INTO throws (visit, number, hand, first_die, second_die, point_before, made)"
              " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
        .bind(1, visit_)
        .bind(2, std::int64_t{throws_})
        .bind(3, std::int64_t{hand_})
        .bind(4, std::int64_t{event.first_die})
        .bind(5, std::int64_t{event.second_die})
        .bind(6, static_cast<std::int64_t>(event.point_before))
        .bind(7, table::made_name(event.made))
        .run();
  });
}

void VisitHistory::settled(const table::SettlementEvent& event) {
  ++settlements_;
  guarded([&] {
    Statement(db_->handle(),
              "INSERT INTO settlements (visit, throw, seq, kind, stake, returned, result)"
              " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
        .bind(1, visit_)
        .bind(2, std::int64_t{throws_})
        .bind(3, std::int64_t{settlements_})
        .bind(4, table::kind_info(event.kind).name)
        .bind(5, std::int64_t{event.stake})
        .bind(6, static_cast<std::int64_t>(event.returned))
        .bind(7, table::result_name(event.result))
        .run();
  });
}

void VisitHistory::sealed(int hand, const std::string& seal) {
  guarded([&] {
    Statement(db_->handle(), "INSERT INTO hands (visit, hand, seal) VALUES (?1, ?2, ?3)")
        .bind(1, visit_)
        .bind(2, std::int64_t{hand})
        .bind(3, seal)
        .run();
  });
}

void VisitHistory::unsealed(int hand, const std::string& secret) {
  guarded([&] {
    Statement(db_->handle(), "UPDATE hands SET secret = ?3 WHERE visit = ?1 AND hand = ?2")
        .bind(1, visit_)
        .bind(2, std::int64_t{hand})
        .bind(3, secret)
        .run();
  });
}

void VisitHistory::ended(const std::string& ended, float wallet, const std::string& ending) {
  guarded([&] {
    Statement(db_->handle(), "UPDATE visits SET ended = ?2, wallet_end = ?3, ending = ?4 WHERE id = ?1")
        .bind(1, visit_)
        .bind(2, ended)
        .bind(3, static_cast<double>(wallet))
        .bind(4, ending)
        .run();
  });
}

}  // namespace history
