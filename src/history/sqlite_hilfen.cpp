#include "history/sqlite_hilfen.hpp"

#include <limits>

namespace tandrel::sqlite {

Anweisung::Anweisung(sqlite3* db, std::string_view sql) {
  if (sql.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    rc_ = SQLITE_TOOBIG;
    return;
  }
  rc_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc_ == SQLITE_OK && stmt_ == nullptr) rc_ = SQLITE_MISUSE;  // only white space or a comment
}

void Anweisung::text(int stelle, std::string_view wert) {
  if (!stmt_) return;
  // sqlite3_bind_text64 takes any length; SQLite itself refuses one beyond its limit.
  // An empty view may point nowhere, which SQLite would bind as NULL.
  const char* zeichen = wert.data() ? wert.data() : "";
  const int rc = sqlite3_bind_text64(stmt_, stelle, zeichen, wert.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (rc != SQLITE_OK && rc_ == SQLITE_OK) rc_ = rc;
}

void Anweisung::zahl(int stelle, std::int64_t wert) {
  if (stmt_) sqlite3_bind_int64(stmt_, stelle, wert);
}

void Anweisung::kommazahl(int stelle, std::optional<double> wert) {
  if (!stmt_) return;
  if (wert) {
    sqlite3_bind_double(stmt_, stelle, *wert);
  } else {
    sqlite3_bind_null(stmt_, stelle);
  }
}

void Anweisung::text_oder_null(int stelle, const std::optional<std::string>& wert) {
  if (!stmt_) return;
  if (wert) {
    text(stelle, *wert);
  } else {
    sqlite3_bind_null(stmt_, stelle);
  }
}

int Anweisung::schritt() {
  if (rc_ != SQLITE_OK) return rc_;
  return sqlite3_step(stmt_);
}

void Anweisung::zuruecksetzen() {
  if (!stmt_) return;
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::string Anweisung::spalte_text(int spalte) const {
  const auto* zeichen = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, spalte));
  if (!zeichen) return {};
  return std::string(zeichen, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, spalte)));
}

std::optional<std::string> Anweisung::spalte_text_oder_null(int spalte) const {
  if (sqlite3_column_type(stmt_, spalte) == SQLITE_NULL) return std::nullopt;
  return spalte_text(spalte);
}

std::int64_t Anweisung::spalte_zahl(int spalte) const { return sqlite3_column_int64(stmt_, spalte); }

std::optional<double> Anweisung::spalte_kommazahl(int spalte) const {
  if (sqlite3_column_type(stmt_, spalte) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_double(stmt_, spalte);
}

int ausfuehren(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

Transaktion::Transaktion(sqlite3* db) : db_(db), rc_(ausfuehren(db, "BEGIN IMMEDIATE")), offen_(rc_ == SQLITE_OK) {}

Transaktion::~Transaktion() {
  // An error such as a full disk may have rolled the transaction back already.
  if (offen_ && !sqlite3_get_autocommit(db_)) ausfuehren(db_, "ROLLBACK");
}

int Transaktion::abschliessen() {
  const int rc = ausfuehren(db_, "COMMIT");
  // A COMMIT that failed with SQLITE_BUSY leaves the transaction open; the
  // destructor rolls it back then.
  if (rc == SQLITE_OK) offen_ = false;
  return rc;
}

}  // namespace tandrel::sqlite
