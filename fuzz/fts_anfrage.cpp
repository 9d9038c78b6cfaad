// The search input of the history: whatever is typed becomes a query that
// SQLite's full-text index accepts, and a text that holds the input finds it.

#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include "hilfen.hpp"
#include "history/fts_anfrage.hpp"
#include "history/fts_treffer.hpp"

using namespace tandrel;

namespace {

// One connection for the whole run: an index in memory with the history's
// tokenizer, and the search's guard for snippets.
sqlite3* fts_verbindung() {
  static sqlite3* db = [] {
    sqlite3* neu = nullptr;
    FUZZ_PRUEFEN(sqlite3_open(":memory:", &neu) == SQLITE_OK);
    FUZZ_PRUEFEN(fts_treffer_anmelden(neu));
    FUZZ_PRUEFEN(sqlite3_exec(neu,
                              "CREATE VIRTUAL TABLE t USING fts5(a, b, tokenize='unicode61 remove_diacritics 2');"
                              "INSERT INTO t(rowid, a, b) VALUES (1, 'Ein fester Text über Größe und NEAR(a b)', 'x')",
                              nullptr, nullptr, nullptr) == SQLITE_OK);
    return neu;
  }();
  return db;
}

// Runs the query against the table and returns the rows that matched; any
// error of SQLite is a finding.
std::vector<std::int64_t> treffer(sqlite3* db, const std::string& anfrage) {
  sqlite3_stmt* s = nullptr;
  FUZZ_PRUEFEN(sqlite3_prepare_v2(db, "SELECT rowid, CASE WHEN treffer_zahl(t) <= ?2 THEN snippet(t, -1, '[', ']', '…', 12) END "
                                  "FROM t WHERE t MATCH ?1 ORDER BY rank",
                                  -1, &s, nullptr) == SQLITE_OK);
  sqlite3_bind_int(s, 2, AUSSCHNITT_MAX_TREFFER);
  sqlite3_bind_text(s, 1, anfrage.data(), static_cast<int>(anfrage.size()), SQLITE_STATIC);
  std::vector<std::int64_t> zeilen;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) zeilen.push_back(sqlite3_column_int64(s, 0));
  if (rc != SQLITE_DONE) std::fprintf(stderr, "SQLite: %s\nAnfrage: %s\n", sqlite3_errmsg(db), anfrage.c_str());
  FUZZ_PRUEFEN(rc == SQLITE_DONE);
  sqlite3_finalize(s);
  return zeilen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  const std::string_view eingabe = fuzz::bytes_von(daten, groesse);
  const std::string anfrage = fts_anfrage(eingabe);
  FUZZ_PRUEFEN(ist_gueltiges_utf8(anfrage));
  if (anfrage.empty()) return 0;
  FUZZ_PRUEFEN(anfrage.front() == '"' && (anfrage.back() == '*' || anfrage.back() == '"'));
  // Each input byte gives at most three (a replacement character), each word
  // two quotes and a space, the last one a star.
  FUZZ_PRUEFEN(anfrage.size() <= 3 * FTS_ANFRAGE_MAX_BYTES + 3 * FTS_ANFRAGE_MAX_WOERTER + 1);

  // The input itself as a second row's text: every word the index can hold
  // is in it, so it must be found. A query of words without any letter or
  // digit of ASCII may ask for nothing the index knows and then finds nothing.
  sqlite3* db = fts_verbindung();
  const std::string text = utf8_ersetzen(eingabe.substr(0, std::min(eingabe.size(), FTS_ANFRAGE_MAX_BYTES)));
  sqlite3_stmt* s = nullptr;
  FUZZ_PRUEFEN(sqlite3_prepare_v2(db, "INSERT INTO t(rowid, a, b) VALUES (2, 'y', ?1)", -1, &s, nullptr) == SQLITE_OK);
  sqlite3_bind_text(s, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  FUZZ_PRUEFEN(sqlite3_step(s) == SQLITE_DONE);
  sqlite3_finalize(s);

  const std::vector<std::int64_t> zeilen = treffer(db, anfrage);
  bool hat_ascii_wort = false;
  for (const char c : anfrage) {
    hat_ascii_wort |= (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }
  if (hat_ascii_wort) FUZZ_PRUEFEN(std::find(zeilen.begin(), zeilen.end(), 2) != zeilen.end());

  // The next input finds the table as it was.
  FUZZ_PRUEFEN(sqlite3_exec(db, "DELETE FROM t WHERE rowid = 2", nullptr, nullptr, nullptr) == SQLITE_OK);
  return 0;
}
