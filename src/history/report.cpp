// The house's predicted take is each stake times one less the bet's average return,
// taken as placed before a come-out, as the caller's figures reckon it.
#include "history/report.h"

#include <map>

#include "table/bet_kinds.h"
#include "table/expected_return.h"

namespace history {
namespace {

double average_return(const std::string& kind, std::map<std::string, double>& known) {
  const auto found = known.find(kind);
  if (found != known.end()) return found->second;
  double value = 1;
  for (int code = 1; code <= table::kind_count; ++code) {
    const table::KindInfo& info = table::kind_info(table::kind_of(static_cast<std::int16_t>(code)));
    if (info.name == kind) value = table::expected_return(info.kind);
  }
  return known[kind] = value;
}

}  // namespace

Report build_report(Database& db) {
  Report report;
  Statement shooters(db.handle(),
                     "SELECT v.player, count(DISTINCT t.visit || '/' || t.hand),"
                     " sum(t.made = 'point made'), count(*) FROM throws t JOIN visits v ON v.id = t.visit"
                     " GROUP BY v.player ORDER BY 3 DESC, 4 DESC, 1 LIMIT 10");
  while (shooters.step()) {
    report.shooters.push_back({shooters.text(0), static_cast<long>(shooters.integer(1)),
                               static_cast<long>(shooters.integer(2)), static_cast<long>(shooters.integer(3)),
                               0});
  }
  Statement longest_of(db.handle(),
                       "SELECT coalesce(max(n), 0) FROM (SELECT count(*) AS n FROM throws t JOIN visits v"
                       " ON v.id = t.visit WHERE v.player = ?1 GROUP BY t.visit, t.hand)");
  for (Shooter& shooter : report.shooters) {
    longest_of.bind(1, shooter.player);
    longest_of.step();
    shooter.longest = static_cast<long>(longest_of.integer(0));
    longest_of.reset();
  }
  Statement hands(db.handle(),
                  "SELECT v.player, t.visit, t.hand, count(*) FROM throws t JOIN visits v ON v.id = t.visit"
                  " GROUP BY t.visit, t.hand ORDER BY 4 DESC, 2, 3 LIMIT 10");
  while (hands.step()) {
    report.longest.push_back({hands.text(0), hands.integer(1), static_cast<long>(hands.integer(2)),
                              static_cast<long>(hands.integer(3))});
  }
  std::map<std::string, double> known;
  Statement money(
      db.handle(),
      "SELECT * FROM (SELECT 'overall' AS day, s.kind AS kind, count(*), sum(s.stake), sum(s.returned)"
      " FROM settlements s GROUP BY s.kind"
      " UNION ALL SELECT substr(v.started, 1, 10), s.kind, count(*), sum(s.stake), sum(s.returned)"
      " FROM settlements s JOIN visits v ON v.id = s.visit GROUP BY 1, 2)"
      " ORDER BY day = 'overall' DESC, day, kind");
  while (money.step()) {
    KindMoney row{money.text(0),
                  money.text(1),
                  static_cast<long>(money.integer(2)),
                  static_cast<long>(money.integer(3)),
                  static_cast<long>(money.integer(4)),
                  0};
    row.predicted_take = static_cast<double>(row.staked) * (1 - average_return(row.kind, known));
    report.money.push_back(row);
  }
  return report;
}

}  // namespace history
