// DICEY.DB, the table's history that every node shares: an SQLite file in WAL mode,
// its schema brought up to date by numbered migrations on opening. Every statement is
// prepared with bound values; nothing a caller typed is ever part of SQL text.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace history {

inline constexpr const char* database_file = "DICEY.DB";
// The schema's version, kept in the file's user_version.
inline constexpr int schema_version = 3;

class DatabaseError : public std::runtime_error {
 public:
  explicit DatabaseError(const std::string& what, bool busy = false)
      : std::runtime_error(what), busy_(busy) {}
  // Another connection held the file.
  bool busy() const { return busy_; }

 private:
  bool busy_;
};

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view value);
  Statement& bind_null(int index);
  // True while a row is on hand; false once the statement is done.
  bool step();
  // Runs it to its end and makes it ready for new values.
  void run();
  void reset();

  int columns() const;
  std::int64_t integer(int column) const;
  double real(int column) const;
  std::string text(int column) const;
  bool is_null(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Database {
 public:
  // Opens `path`, making it when `create`, waits up to `busy_ms` for another node's lock
  // and migrates the schema. Throws DatabaseError.
  Database(const std::string& path, int busy_ms, bool create = true);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* handle() { return db_; }
  // The statement for `sql`, prepared on its first use and kept with the connection.
  Statement& prepared(std::string_view sql);
  void execute(std::string_view sql);
  std::int64_t last_row() const;
  int version();

 private:
  void set_up(const std::string& path, int busy_ms);
  std::string journal_mode();
  void migrate();

  sqlite3* db_ = nullptr;
  // The door's own descriptor of the file, for the mark that lets one node at a time set
  // a new file up; closed only after SQLite's, whose locks a close would drop.
  int own_fd_ = -1;
  std::map<std::string, std::unique_ptr<Statement>, std::less<>> prepared_;
};

}  // namespace history
