// Opening DICEY.DB and its migrations. Each migration runs in one transaction with the
// version it brings, so a file is always at one version whole; a file newer than this
// door is refused rather than written in a shape the door does not know.
#include "history/database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <chrono>

#include "platform/files/file_lock.h"
#include "platform/os/failure.h"

namespace history {
namespace {

// Migration N brings the schema from version N - 1 to N.
constexpr std::array<const char*, schema_version> migrations{{
    // 1: visits, their throws and the bets those settled.
    "CREATE TABLE visits (id INTEGER PRIMARY KEY, player TEXT NOT NULL, node TEXT NOT NULL,"
    " started TEXT NOT NULL, ended TEXT, wallet_start REAL, wallet_end REAL, ending TEXT);"
    "CREATE TABLE throws (visit INTEGER NOT NULL REFERENCES visits(id), number INTEGER NOT NULL,"
    " hand INTEGER NOT NULL, first_die INTEGER NOT NULL, second_die INTEGER NOT NULL,"
    " point_before INTEGER NOT NULL, made TEXT NOT NULL, PRIMARY KEY (visit, number)) WITHOUT ROWID;"
    "CREATE TABLE settlements (visit INTEGER NOT NULL, throw INTEGER NOT NULL, seq INTEGER NOT NULL,"
    " kind TEXT NOT NULL, stake INTEGER NOT NULL, returned INTEGER NOT NULL, result TEXT NOT NULL,"
    " PRIMARY KEY (visit, throw, seq)) WITHOUT ROWID;"
    "CREATE INDEX visits_by_player ON visits (player);",
    // 2: the seal and the secret of each hand thrown with sealed dice.
    "CREATE TABLE hands (visit INTEGER NOT NULL, hand INTEGER NOT NULL, seal TEXT NOT NULL,"
    " secret TEXT, PRIMARY KEY (visit, hand)) WITHOUT ROWID;",
    // 3: the visits newest first, so the last throws need not sort every throw.
    "CREATE INDEX visits_by_start ON visits (started);",
}};

std::string message(sqlite3* db, std::string_view what) {
  return std::string(what) + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
}

// Nodes setting up a new file at one moment meet where SQLite will not wait, lest two
// wait on each other, so they take turns on a mark far above SQLite's own lock bytes.
constexpr std::uint64_t set_up_mark = platform::marks_offset;

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
    throw DatabaseError(message(db, "cannot prepare a statement"));
}

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) throw DatabaseError(message(db_, "bind"));
  return *this;
}

Statement& Statement::bind(int index, double value) {
  if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) throw DatabaseError(message(db_, "bind"));
  return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
  if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) !=
      SQLITE_OK)
    throw DatabaseError(message(db_, "bind"));
  return *this;
}

Statement& Statement::bind_null(int index) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) throw DatabaseError(message(db_, "bind"));
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  const std::string why = message(db_, "cannot write");
  sqlite3_reset(stmt_);
  throw DatabaseError(why);
}

void Statement::run() {
  while (step()) {
  }
  reset();
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int Statement::columns() const {
  return sqlite3_column_count(stmt_);
}

std::int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

double Statement::real(int column) const {
  return sqlite3_column_double(stmt_, column);
}

std::string Statement::text(int column) const {
  const unsigned char* value = sqlite3_column_text(stmt_, column);
  return value == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(value));
}

bool Statement::is_null(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Database::Database(const std::string& path, int busy_ms, bool create) {
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    const std::string why = message(db_, "cannot open " + path);
    sqlite3_close(db_);
    throw DatabaseError(why);
  }
  try {
    sqlite3_busy_timeout(db_, busy_ms);
    sqlite3_extended_result_codes(db_, 1);
    // A throw lost to a power cut is no wallet lost; the player file keeps the money.
    execute("PRAGMA synchronous=NORMAL");
    set_up(path, busy_ms);
  } catch (...) {
    sqlite3_close(db_);
    if (own_fd_ >= 0) ::close(own_fd_);
    throw;
  }
}

void Database::set_up(const std::string& path, int busy_ms) {
  // Every node but the first finds the file set up, which takes no lock but a reader's.
  if (journal_mode() == "wal" && version() == schema_version) return;
  own_fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (own_fd_ < 0) throw DatabaseError("cannot open " + path);
  try {
    const platform::FileLock turn = platform::FileLock::wait_mark(
        own_fd_, set_up_mark, platform::LockWait{std::chrono::milliseconds(busy_ms) * 4}, path);
    if (journal_mode() != "wal") Statement(db_, "PRAGMA journal_mode=WAL").run();
    migrate();
  } catch (const platform::RuntimeFailure& locked) {
    throw DatabaseError(locked.what());
  }
}

Database::~Database() {
  // A connection closes only once its statements are gone.
  prepared_.clear();
  sqlite3_close(db_);
  if (own_fd_ >= 0) ::close(own_fd_);
}

Statement& Database::prepared(std::string_view sql) {
  auto found = prepared_.find(sql);
  if (found == prepared_.end())
    found = prepared_.emplace(std::string(sql), std::make_unique<Statement>(db_, sql)).first;
  return *found->second;
}

void Database::execute(std::string_view sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string why = error != nullptr ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw DatabaseError("cannot write: " + why);
  }
}

std::int64_t Database::last_row() const {
  return sqlite3_last_insert_rowid(db_);
}

std::string Database::journal_mode() {
  Statement read(db_, "PRAGMA journal_mode");
  return read.step() ? read.text(0) : "";
}

int Database::version() {
  Statement read(db_, "PRAGMA user_version");
  read.step();
  return static_cast<int>(read.integer(0));
}

void Database::migrate() {
  if (version() == schema_version) return;
  // The write lock first, so two nodes opening a new file do not both migrate it.
  execute("BEGIN IMMEDIATE");
  try {
    const int found = version();
    if (found > schema_version) {
      throw DatabaseError("its schema is version " + std::to_string(found) + ", newer than this door's " +
                          std::to_string(schema_version));
    }
    for (int next = found + 1; next <= schema_version; ++next) {
      execute(migrations[static_cast<std::size_t>(next - 1)]);
      // PRAGMA takes no bound value; the number is the door's own.
      execute("PRAGMA user_version=" + std::to_string(next));
    }
    execute("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace history
