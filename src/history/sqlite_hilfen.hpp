#pragma once
// Small owners over SQLite's C API: a connection, a prepared statement and a
// transaction. Nothing here throws; every step returns SQLite's result code,
// so a caller can tell a corrupt file from a full disk.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tandrel::sqlite {

struct VerbindungSchliessen {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Verbindung = std::unique_ptr<sqlite3, VerbindungSchliessen>;

// SQLite's primary result code: the extended ones (SQLITE_CORRUPT_VTAB, …)
// carry it in their low byte.
inline int primaer(int rc) { return rc & 0xFF; }

// Whether the file is damaged or no database: such a file is moved aside.
inline bool ist_kaputt(int rc) { return primaer(rc) == SQLITE_CORRUPT || primaer(rc) == SQLITE_NOTADB; }

// Whether another connection holds what this one needs: worth trying again.
inline bool ist_besetzt(int rc) { return primaer(rc) == SQLITE_BUSY || primaer(rc) == SQLITE_LOCKED; }

class Anweisung {
 public:
  Anweisung(sqlite3* db, std::string_view sql);
  ~Anweisung() { sqlite3_finalize(stmt_); }
  Anweisung(const Anweisung&) = delete;
  Anweisung& operator=(const Anweisung&) = delete;

  // The result of preparing: SQLITE_OK, or why the statement cannot run.
  int vorbereitet() const { return rc_; }

  // Texts are bound without a copy: they must live until the statement has
  // been stepped for the last time.
  void text(int stelle, std::string_view wert);
  void zahl(int stelle, std::int64_t wert);
  void kommazahl(int stelle, std::optional<double> wert);
  void text_oder_null(int stelle, const std::optional<std::string>& wert);

  // SQLITE_ROW, SQLITE_DONE, or an error; the preparing's error when that failed.
  int schritt();
  void zuruecksetzen();

  std::string spalte_text(int spalte) const;
  std::optional<std::string> spalte_text_oder_null(int spalte) const;
  std::int64_t spalte_zahl(int spalte) const;
  std::optional<double> spalte_kommazahl(int spalte) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

// Runs statements that give no rows.
int ausfuehren(sqlite3* db, const char* sql);

// BEGIN IMMEDIATE: the write lock is taken at the start, so two writers wait
// for each other through the busy timeout instead of failing on the upgrade
// from a read lock. Rolled back on destruction unless committed.
class Transaktion {
 public:
  explicit Transaktion(sqlite3* db);
  ~Transaktion();
  Transaktion(const Transaktion&) = delete;
  Transaktion& operator=(const Transaktion&) = delete;

  int begonnen() const { return rc_; }
  int abschliessen();

 private:
  sqlite3* db_;
  int rc_;
  bool offen_;
};

}  // namespace tandrel::sqlite
