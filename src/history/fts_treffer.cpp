/*
 * Gives SQL on one connection a function that counts the current row's matches, by fetching FTS5's
 * interface and registering a callback with it.
 */
#include "history/fts_treffer.hpp"

namespace tandrel {
namespace {

void treffer_zahl(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* ergebnis, int, sqlite3_value**) {
  int anzahl = 0;
  const int rc = api->xInstCount(fts, &anzahl);
  if (rc != SQLITE_OK) {
    sqlite3_result_error_code(ergebnis, rc);
    return;
  }
  sqlite3_result_int(ergebnis, anzahl);
}

// FTS5 hands out its interface only through this query.
fts5_api* fts5_schnittstelle(sqlite3* db) {
  fts5_api* api = nullptr;
  sqlite3_stmt* anweisung = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &anweisung, nullptr) != SQLITE_OK) return nullptr;
  // FTS5 writes its interface's address through this pointer during the step, and only if the type
  // string matches exactly; otherwise api stays null.
  sqlite3_bind_pointer(anweisung, 1, &api, "fts5_api_ptr", nullptr);
  sqlite3_step(anweisung);
  sqlite3_finalize(anweisung);
  return api;
}

}  // namespace

bool fts_treffer_anmelden(sqlite3* db) {
  fts5_api* api = fts5_schnittstelle(db);
  if (!api || api->iVersion < 2) return false;
  return api->xCreateFunction(api, "treffer_zahl", nullptr, &treffer_zahl, nullptr) == SQLITE_OK;
}

}  // namespace tandrel
