/*
 * Queries go straight to SQLite on a read-only connection, while writes go through
 * history::Database.
 */
#include "history_rows.h"

#include <sqlite3.h>

#include <stdexcept>

#include "history/database.h"

namespace fakes {

std::string history_rows(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_stmt* query = nullptr;
  std::string rows;
  // Read-only, so a missing file is not created but answered with the error text.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) == SQLITE_OK) {
    while (sqlite3_step(query) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(query); ++i) {
        const unsigned char* text = sqlite3_column_text(query, i);
        // NULL reads as an empty field: 1 and NULL give "1|".
        rows += (i > 0 ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "");
      }
      rows += "\n";
    }
  } else {
    rows = std::string("no answer: ") + sqlite3_errmsg(db);
  }
  // Finalized first, since an open statement would keep the connection from closing.
  sqlite3_finalize(query);
  sqlite3_close(db);
  return rows;
}

void history_execute(const std::string& path, const std::string& sql) {
  history::Database db(path, 1000);
  db.execute(sql);
}

}  // namespace fakes
