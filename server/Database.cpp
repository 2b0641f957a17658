#include "Database.h"

#include <sqlite3.h>

#include <chrono>

#include "platform/Log.h"

namespace rs::world {

namespace {

// Migration n (1-based) brings the schema from version n-1 to n. Append only: a shipped
// migration never changes.
constexpr std::string_view kMigrations[][3] = {
    {
        "CREATE TABLE accounts ("
        " id INTEGER PRIMARY KEY,"
        " name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
        " salt BLOB NOT NULL,"
        " hash BLOB NOT NULL,"
        " iterations INTEGER NOT NULL,"
        " quick_play INTEGER NOT NULL DEFAULT 0,"
        " created_at INTEGER NOT NULL)",
        "CREATE TABLE characters ("
        " id INTEGER PRIMARY KEY,"
        " account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
        " name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
        " gender INTEGER NOT NULL,"
        " hair INTEGER NOT NULL,"
        " power INTEGER NOT NULL DEFAULT 0,"
        " gold INTEGER NOT NULL DEFAULT 0,"
        " gems INTEGER NOT NULL DEFAULT 0,"
        " locked_gems INTEGER NOT NULL DEFAULT 0,"
        " created_at INTEGER NOT NULL)",
        "CREATE INDEX characters_by_account ON characters(account_id)",
    },
    {
        // The bag (place 0) and the worn items (place 1); options are packed (int16 id,
        // int32 value) pairs, big-endian.
        "CREATE TABLE character_items ("
        " character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,"
        " place INTEGER NOT NULL CHECK (place IN (0, 1)),"
        " slot INTEGER NOT NULL CHECK (slot >= 0),"
        " template_id INTEGER NOT NULL,"
        " quantity INTEGER NOT NULL,"
        " options BLOB NOT NULL,"
        " PRIMARY KEY (character_id, place, slot))",
        // A row per character whose starting kit was given, written with the kit itself.
        "CREATE TABLE starting_kits ("
        " character_id INTEGER PRIMARY KEY REFERENCES characters(id) ON DELETE CASCADE,"
        " given_at INTEGER NOT NULL)",
        "",
    },
    {
        // One account per name whatever its case or spelling: the composed name folded to
        // small letters (wire/Rules.h). Names so far were ASCII, where lower() is that fold.
        "ALTER TABLE accounts ADD COLUMN name_key TEXT NOT NULL DEFAULT ''",
        "UPDATE accounts SET name_key = lower(name)",
        "CREATE UNIQUE INDEX accounts_by_key ON accounts(name_key)",
    },
    {
        "ALTER TABLE characters ADD COLUMN name_key TEXT NOT NULL DEFAULT ''",
        "UPDATE characters SET name_key = lower(name)",
        "CREATE UNIQUE INDEX characters_by_key ON characters(name_key)",
    },
    {
        // Where a character stands in the world; a character without a row is at its race's
        // home.
        "CREATE TABLE character_places ("
        " character_id INTEGER PRIMARY KEY REFERENCES characters(id) ON DELETE CASCADE,"
        " map INTEGER NOT NULL,"
        " zone INTEGER NOT NULL,"
        " x INTEGER NOT NULL,"
        " y INTEGER NOT NULL)",
        "",
        "",
    },
    {
        // What a character carries from one visit to the next besides its place: its task
        // line progress and its life. Written with the place, in one transaction; a character
        // without a row is at the line's start, whole.
        "CREATE TABLE character_states ("
        " character_id INTEGER PRIMARY KEY REFERENCES characters(id) ON DELETE CASCADE,"
        " task INTEGER NOT NULL DEFAULT 0,"
        " step INTEGER NOT NULL DEFAULT 0,"
        " count INTEGER NOT NULL DEFAULT 0,"
        " hp INTEGER NOT NULL,"
        " mp INTEGER NOT NULL,"
        " dead INTEGER NOT NULL DEFAULT 0 CHECK (dead IN (0, 1)))",
        "",
        "",
    },
};

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
  throw DbError(std::string(what) + ": " + sqlite3_errmsg(db), sqlite3_extended_errcode(db));
}

}  // namespace

bool DbError::uniqueViolation() const {
  return code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY;
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
    fail(db, "prepare");
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  if (sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
    fail(db_, "bind");
  return *this;
}

Statement& Statement::bind(int index, std::span<const uint8_t> blob) {
  if (sqlite3_bind_blob64(stmt_, index, blob.data(), blob.size(), SQLITE_TRANSIENT) != SQLITE_OK)
    fail(db_, "bind");
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  // Done: ready to be bound and run again (the bindings stay).
  if (rc == SQLITE_DONE) return sqlite3_reset(stmt_), false;
  fail(db_, "step");
}

int64_t Statement::getInt(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::getText(int column) const {
  const auto* p = sqlite3_column_text(stmt_, column);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
           : std::string();
}

std::vector<uint8_t> Statement::getBlob(int column) const {
  const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
  return p ? std::vector<uint8_t>(p, p + sqlite3_column_bytes(stmt_, column)) : std::vector<uint8_t>();
}

Database::~Database() {
  if (checkpointer_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(checkpointMutex_);
      stopCheckpoints_ = true;
    }
    checkpointWake_.notify_all();
    checkpointer_.join();
  }
  sqlite3_close_v2(db_);
}

void Database::checkpointEverySecond(std::string path) {
  sqlite3* own = nullptr;
  if (sqlite3_open_v2(path.c_str(), &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    plat::logWarn("database: no checkpoint connection: ", own ? sqlite3_errmsg(own) : "out of memory");
    sqlite3_close_v2(own);
    return;
  }
  sqlite3_busy_timeout(own, 1000);
  // A connection sees the log only once it has read the file.
  sqlite3_exec(own, "PRAGMA journal_mode", nullptr, nullptr, nullptr);
  std::unique_lock<std::mutex> lock(checkpointMutex_);
  for (bool last = false; !last;) {
    last = checkpointWake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopCheckpoints_; });
    lock.unlock();
    // PASSIVE: whatever no reader or writer is using; the loop's connection never waits for it.
    int logged = 0, copied = 0;
    const int rc = sqlite3_wal_checkpoint_v2(own, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) plat::logWarn("database: checkpoint: ", sqlite3_errmsg(own));
    lock.lock();
  }
  lock.unlock();
  sqlite3_close_v2(own);
}

int Database::latestSchemaVersion() { return static_cast<int>(std::size(kMigrations)); }

bool Database::open(const std::string& path, std::string& error, int busyMs) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    error = "cannot open database " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
    return false;
  }
  try {
    sqlite3_busy_timeout(db_, busyMs);
    sqlite3_extended_result_codes(db_, 1);
    {
      Statement wal(db_, "PRAGMA journal_mode=WAL");
      wal.step();
      const std::string mode = wal.getText(0);
      if (mode != "wal" && path != ":memory:") plat::logWarn("database: journal mode is ", mode, ", not wal");
    }
    run("PRAGMA synchronous=NORMAL");
    run("PRAGMA foreign_keys=ON");
    migrate();
    if (path != ":memory:") {
      Statement mode(db_, "PRAGMA journal_mode");
      if (mode.step() && mode.getText(0) == "wal") {
        run("PRAGMA wal_autocheckpoint=0");
        checkpointer_ = std::thread([this, path] { checkpointEverySecond(path); });
      }
    }
  } catch (const DbError& e) {
    error = "database " + path + ": " + e.what();
    return false;
  }
  return true;
}

void Database::run(std::string_view sql) {
  Statement s(db_, sql);
  while (s.step()) {
  }
}

int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int Database::changes() const { return sqlite3_changes(db_); }

int Database::schemaVersion() {
  Statement s(db_, "PRAGMA user_version");
  return s.step() ? static_cast<int>(s.getInt(0)) : 0;
}

void Database::migrate() {
  const int from = schemaVersion();
  if (from > latestSchemaVersion())
    throw DbError("schema version " + std::to_string(from) + " is newer than this server knows", SQLITE_ERROR);
  for (int v = from; v < latestSchemaVersion(); ++v) {
    Transaction t(*this);
    for (std::string_view sql : kMigrations[v])
      if (!sql.empty()) run(sql);
    // A pragma takes no bound parameter; the value is our own constant.
    run("PRAGMA user_version = " + std::to_string(v + 1));
    t.commit();
    plat::logInfo("database: schema migrated to version ", v + 1);
  }
}

Database::Transaction::Transaction(Database& db) : db_(db), nested_(sqlite3_get_autocommit(db.db_) == 0) {
  if (!nested_) db_.run("BEGIN IMMEDIATE");
}

Database::Transaction::~Transaction() {
  // A nested one that fails throws: the outer one rolls back as its caller unwinds.
  if (done_ || nested_) return;
  try {
    db_.run("ROLLBACK");
  } catch (const DbError& e) {
    plat::logError("database: rollback failed: ", e.what());
  }
}

void Database::Transaction::commit() {
  if (!nested_) db_.run("COMMIT");
  done_ = true;
}

}  // namespace rs::world
