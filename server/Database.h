// A small RAII layer over SQLite: one connection, prepared statements with bound parameters
// only, versioned migrations (PRAGMA user_version) and scoped transactions.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace rs::world {

struct DbError : std::runtime_error {
  DbError(const std::string& what, int code) : std::runtime_error(what), code(code) {}
  int code;  // the extended result code
  bool uniqueViolation() const;
};

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are numbered from 1, as in SQL.
  Statement& bind(int index, int64_t value);
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, std::span<const uint8_t> blob);
  // True while a row is ready; false once the statement is done. Throws DbError.
  bool step();
  int64_t getInt(int column) const;
  std::string getText(int column) const;
  std::vector<uint8_t> getBlob(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Database {
 public:
  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens (creating) the file, sets WAL and the busy timeout, and brings the schema up to
  // date. ":memory:" gives a private in-memory database. A database another program holds
  // locked is waited for at most `busyMs` per statement: the caller's loop serves everyone.
  // With WAL the log is copied into the file by a thread of its own (the only place a sync
  // happens), so a commit on the loop never waits for the disk.
  bool open(const std::string& path, std::string& error, int busyMs = 100);
  Statement prepare(std::string_view sql) { return Statement(db_, sql); }
  int64_t lastInsertId() const;
  int changes() const;  // rows changed by the last statement
  int schemaVersion();
  static int latestSchemaVersion();

  // Rolls back unless commit() was called; IMMEDIATE so a second writer waits up front
  // instead of failing half-way. Inside another transaction it is part of that one: writes
  // of several stores that belong together commit (or roll back) as one.
  class Transaction {
   public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

   private:
    Database& db_;
    bool done_ = false;
    bool nested_ = false;
  };

 private:
  void run(std::string_view sql);
  void migrate();
  void checkpointEverySecond(std::string path);

  sqlite3* db_ = nullptr;
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWake_;
  bool stopCheckpoints_ = false;
  std::thread checkpointer_;
};

}  // namespace rs::world
