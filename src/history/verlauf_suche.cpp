// Reading the history: the newest runs, and the full-text search over them
// with the number of its matches.

#include <chrono>
#include <limits>
#include <optional>

#include "history/fts_anfrage.hpp"
#include "history/fts_treffer.hpp"
#include "history/verlauf_intern.hpp"

namespace tandrel {
namespace {

using Uhr = std::chrono::steady_clock;

// A read that takes longer ends with what it has: a damaged or foreign file
// far beyond the bounds must not keep a worker for good.
constexpr auto LESEN_HOECHSTENS = std::chrono::seconds(5);

// Stops the connection's statement once the deadline has passed, and lets it
// run again when it ends.
class LeseFrist {
 public:
  explicit LeseFrist(sqlite3* db) : db_(db), ende_(Uhr::now() + LESEN_HOECHSTENS) {
    sqlite3_progress_handler(db_, 10'000, &LeseFrist::pruefen, this);
  }
  ~LeseFrist() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }
  LeseFrist(const LeseFrist&) = delete;
  LeseFrist& operator=(const LeseFrist&) = delete;

 private:
  static int pruefen(void* selbst) { return Uhr::now() > static_cast<LeseFrist*>(selbst)->ende_ ? 1 : 0; }
  sqlite3* db_;
  Uhr::time_point ende_;
};

std::int64_t als_grenze(std::size_t n) {
  return static_cast<std::int64_t>(std::min<std::size_t>(n, std::numeric_limits<std::int32_t>::max()));
}

// The columns of a row of the list, in the order the queries below give them
// (a macro, so that each query stays one literal).
#define VERLAUF_ZEILEN_SPALTEN \
  "l.id, l.dienst, l.lauf, l.beginn, substr(l.mission, 1, ?9), l.urteil, l.dauer_s, l.macher"

VerlaufZeile zeile_lesen(const sqlite::Anweisung& anweisung) {
  VerlaufZeile zeile;
  zeile.id = anweisung.spalte_zahl(0);
  zeile.dienst = anweisung.spalte_text(1);
  zeile.lauf = anweisung.spalte_text(2);
  zeile.beginn = anweisung.spalte_zahl(3);
  zeile.mission = anweisung.spalte_text(4);
  zeile.urteil = anweisung.spalte_text_oder_null(5);
  zeile.dauer_s = anweisung.spalte_kommazahl(6);
  zeile.macher = anweisung.spalte_zahl(7);
  return zeile;
}

// All rows of the statement; an error ends the list empty, as a list with
// an unknown part missing would mislead, and gives its code.
int zeilen_lesen(sqlite::Anweisung& anweisung, bool mit_ausschnitt, std::vector<VerlaufZeile>& zeilen) {
  for (;;) {
    const int rc = anweisung.schritt();
    if (rc == SQLITE_DONE) return SQLITE_OK;
    if (rc != SQLITE_ROW) {
      zeilen.clear();
      return rc;
    }
    zeilen.push_back(zeile_lesen(anweisung));
    if (mit_ausschnitt) zeilen.back().ausschnitt = anweisung.spalte_text(8);
  }
}

// The lowest row id among the newest `fenster` runs that match: the index
// walks its list of matches from the newest on without scoring any. 0 when
// fewer match; nullopt on an error, whose code rc then holds.
std::optional<std::int64_t> fenster_anfang(sqlite3* db, const std::string& anfrage, std::size_t fenster, int& rc) {
  rc = SQLITE_OK;
  if (fenster == 0) return 0;
  sqlite::Anweisung anweisung(
      db, "SELECT rowid FROM laeufe_index WHERE laeufe_index MATCH ?1 ORDER BY rowid DESC LIMIT 1 OFFSET ?2");
  anweisung.text(1, anfrage);
  anweisung.zahl(2, als_grenze(fenster - 1));
  rc = anweisung.schritt();
  if (rc == SQLITE_ROW) return anweisung.spalte_zahl(0);
  if (rc == SQLITE_DONE) {
    rc = SQLITE_OK;
    return 0;
  }
  return std::nullopt;
}

}  // namespace

std::string verlauf_intern::lese_grund(sqlite3* db, int rc) {
  if (sqlite::primaer(rc) == SQLITE_INTERRUPT) {
    return "read stopped after " + std::to_string(LESEN_HOECHSTENS.count()) + " s";
  }
  if (sqlite::ist_kaputt(rc)) return SPEICHER_KAPUTT;
  const char* meldung = db ? sqlite3_errmsg(db) : nullptr;
  return meldung && *meldung && std::string_view(meldung) != "not an error" ? meldung : sqlite3_errstr(rc);
}

std::vector<VerlaufZeile> VerlaufSpeicher::neueste(std::size_t n) {
  lesefehler_.clear();
  try {
    sqlite3* db = innen_->db.get();
    LeseFrist frist(db);
    sqlite::Anweisung anweisung(
        db, "SELECT " VERLAUF_ZEILEN_SPALTEN " FROM laeufe AS l ORDER BY l.beginn DESC, l.id DESC LIMIT ?1");
    anweisung.zahl(1, als_grenze(n));
    anweisung.zahl(9, static_cast<std::int64_t>(VERLAUF_MISSION_ZEICHEN));
    std::vector<VerlaufZeile> zeilen;
    const int rc = zeilen_lesen(anweisung, false, zeilen);
    if (rc != SQLITE_OK) lesefehler_ = verlauf_intern::lese_grund(db, rc);
    return zeilen;
  } catch (const std::exception& e) {
    lesefehler_ = e.what();
    return {};
  }
}

std::vector<VerlaufZeile> VerlaufSpeicher::suchen(std::string_view eingabe, std::size_t n, std::size_t rang_fenster) {
  lesefehler_.clear();
  try {
    const std::string anfrage = fts_anfrage(eingabe);
    if (anfrage.empty()) return neueste(n);
    sqlite3* db = innen_->db.get();
    LeseFrist frist(db);
    // Runs are numbered as they are first stored, so the newest matches are
    // those from a row id on.
    int rc = SQLITE_OK;
    const std::optional<std::int64_t> ab_id = fenster_anfang(db, anfrage, rang_fenster, rc);
    if (!ab_id) {
      lesefehler_ = verlauf_intern::lese_grund(db, rc);
      return {};
    }
    // The index picks and ranks (bm25) the best n first; only they are joined
    // with their rows. snippet() takes the column whose piece matches best,
    // unless the row holds too many matches to place one in time.
    sqlite::Anweisung anweisung(db, "SELECT " VERLAUF_ZEILEN_SPALTEN R"sql(, t.ausschnitt
      FROM (SELECT rowid, rank,
                   CASE WHEN treffer_zahl(laeufe_index) <= ?7
                        THEN snippet(laeufe_index, -1, ?3, ?4, ?5, ?6) ELSE '' END AS ausschnitt
              FROM laeufe_index WHERE laeufe_index MATCH ?2 AND rowid >= ?10 ORDER BY rank LIMIT ?1) AS t
      JOIN laeufe AS l ON l.id = t.rowid
      ORDER BY t.rank, l.id)sql");
    const char an[] = {AUSSCHNITT_AN, '\0'};
    const char aus[] = {AUSSCHNITT_AUS, '\0'};
    anweisung.zahl(1, als_grenze(n));
    anweisung.text(2, anfrage);
    anweisung.text(3, an);
    anweisung.text(4, aus);
    anweisung.text(5, "…");
    anweisung.zahl(6, 12);
    anweisung.zahl(7, AUSSCHNITT_MAX_TREFFER);
    anweisung.zahl(9, static_cast<std::int64_t>(VERLAUF_MISSION_ZEICHEN));
    anweisung.zahl(10, *ab_id);
    std::vector<VerlaufZeile> zeilen;
    rc = zeilen_lesen(anweisung, true, zeilen);
    if (rc != SQLITE_OK) lesefehler_ = verlauf_intern::lese_grund(db, rc);
    return zeilen;
  } catch (const std::exception& e) {
    lesefehler_ = e.what();
    return {};
  }
}

std::optional<std::int64_t> VerlaufSpeicher::treffer_zahl(std::string_view eingabe) {
  lesefehler_.clear();
  try {
    sqlite3* db = innen_->db.get();
    LeseFrist frist(db);
    // Counting walks the index's lists of matches without scoring any; the
    // history holds at most VERLAUF_MAX_LAEUFE runs.
    const std::string anfrage = fts_anfrage(eingabe);
    sqlite::Anweisung anweisung(db, anfrage.empty()
                                        ? "SELECT count(*) FROM laeufe"
                                        : "SELECT count(*) FROM laeufe_index WHERE laeufe_index MATCH ?1");
    if (!anfrage.empty()) anweisung.text(1, anfrage);
    const int rc = anweisung.schritt();
    if (rc == SQLITE_ROW) return anweisung.spalte_zahl(0);
    lesefehler_ = verlauf_intern::lese_grund(db, rc);
    return std::nullopt;
  } catch (const std::exception& e) {
    lesefehler_ = e.what();
    return std::nullopt;
  }
}

}  // namespace tandrel
