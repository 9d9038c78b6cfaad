// Opening the history's database: the connection's settings, the schema, and
// moving a damaged file aside. Its folder and file are made owner-only in
// verlauf_schema_posix.cpp and verlauf_schema_windows.cpp.

#include <time.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "files/datei_zugriff.hpp"
#include "history/fts_treffer.hpp"
#include "history/verlauf_intern.hpp"
#include "text/ortszeit.hpp"
#include "text/pfad.hpp"

namespace tandrel {
namespace fs = std::filesystem;
namespace verlauf_intern {

namespace {

// The version of the schema below; a later version migrates from it. The
// first kept each run under its number cut for display and its strategist
// as the JSON text of the whole object; the second under its whole key
// (lauf_schluessel_bilden) and by the strategist's text.
constexpr int SCHEMA_VERSION = 2;

// The small columns come first and the document last: a list or a snippet
// reads a row only up to the columns it needs, and a 20 KB document then stays
// in its overflow pages. groesse is the row's stored bytes (texts and
// document), which the bounds add up in summe through the triggers. The index
// reads its texts from laeufe (external content); the triggers keep it in step
// in the same transaction as the row. The search asks for the last word as a
// prefix while it is typed: the prefix indexes of two to four characters take
// a fifth more space and make such a query over 20,000 runs several times
// faster than merging the lists of every word that begins so.
constexpr const char* SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS laeufe(
  id INTEGER PRIMARY KEY,
  dienst TEXT NOT NULL,
  lauf TEXT NOT NULL,
  signatur TEXT NOT NULL,
  beginn INTEGER NOT NULL,
  zeit INTEGER NOT NULL,
  urteil TEXT,
  dauer_s REAL,
  macher INTEGER NOT NULL,
  groesse INTEGER NOT NULL,
  mission TEXT NOT NULL,
  strateg TEXT NOT NULL,
  macher_texte TEXT NOT NULL,
  synthese TEXT NOT NULL,
  dokument TEXT NOT NULL,
  UNIQUE(dienst, lauf));
CREATE INDEX IF NOT EXISTS laeufe_beginn ON laeufe(beginn, id);
CREATE INDEX IF NOT EXISTS laeufe_zeit ON laeufe(zeit, id);
CREATE VIRTUAL TABLE IF NOT EXISTS laeufe_index USING fts5(
  mission, strateg, macher_texte, synthese,
  content='laeufe', content_rowid='id', prefix='2 3 4',
  tokenize='unicode61 remove_diacritics 2');
CREATE TABLE IF NOT EXISTS summe(
  id INTEGER PRIMARY KEY CHECK (id = 1),
  laeufe INTEGER NOT NULL,
  bytes INTEGER NOT NULL);
INSERT OR IGNORE INTO summe(id, laeufe, bytes) VALUES (1, 0, 0);
CREATE TRIGGER IF NOT EXISTS laeufe_neu AFTER INSERT ON laeufe BEGIN
  INSERT INTO laeufe_index(rowid, mission, strateg, macher_texte, synthese)
    VALUES (new.id, new.mission, new.strateg, new.macher_texte, new.synthese);
  UPDATE summe SET laeufe = laeufe + 1, bytes = bytes + new.groesse WHERE id = 1;
END;
CREATE TRIGGER IF NOT EXISTS laeufe_weg AFTER DELETE ON laeufe BEGIN
  INSERT INTO laeufe_index(laeufe_index, rowid, mission, strateg, macher_texte, synthese)
    VALUES ('delete', old.id, old.mission, old.strateg, old.macher_texte, old.synthese);
  UPDATE summe SET laeufe = laeufe - 1, bytes = bytes - old.groesse WHERE id = 1;
END;
CREATE TRIGGER IF NOT EXISTS laeufe_texte AFTER UPDATE OF mission, strateg, macher_texte, synthese ON laeufe BEGIN
  INSERT INTO laeufe_index(laeufe_index, rowid, mission, strateg, macher_texte, synthese)
    VALUES ('delete', old.id, old.mission, old.strateg, old.macher_texte, old.synthese);
  INSERT INTO laeufe_index(rowid, mission, strateg, macher_texte, synthese)
    VALUES (new.id, new.mission, new.strateg, new.macher_texte, new.synthese);
END;
CREATE TRIGGER IF NOT EXISTS laeufe_groesse AFTER UPDATE OF groesse ON laeufe BEGIN
  UPDATE summe SET bytes = bytes - old.groesse + new.groesse WHERE id = 1;
END;
)sql";


std::string sqlite_grund(sqlite3* db, int rc) {
  // A damaged file reads the same whichever statement met it.
  if (sqlite::ist_kaputt(rc)) return sqlite3_errstr(rc);
  return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// One value of a query with one row, such as a pragma.
int eine_zahl(sqlite3* db, const char* sql, std::int64_t& wert) {
  sqlite::Anweisung anweisung(db, sql);
  const int rc = anweisung.schritt();
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
  wert = anweisung.spalte_zahl(0);
  return SQLITE_OK;
}

// The version of the file's schema; SQLITE_ERROR with the reason for a later one.
int version_pruefen(sqlite3* db, std::int64_t& version, std::string& grund) {
  const int rc = eine_zahl(db, "PRAGMA user_version", version);
  if (rc != SQLITE_OK) return rc;
  if (version > SCHEMA_VERSION) {
    // A later program's database: its rows are not this program's to change.
    grund = "database written by a newer version (schema " + std::to_string(version) + ")";
    return SQLITE_ERROR;
  }
  return SQLITE_OK;
}

int schema_anlegen(sqlite3* db, std::string& grund) {
  // Read first without the write lock: a reader's connection opened while
  // the writer writes need not wait for it when the schema is there.
  std::int64_t version = 0;
  int rc = version_pruefen(db, version, grund);
  if (rc != SQLITE_OK) return rc;
  if (version == SCHEMA_VERSION) return schema_erkennen(db, version, grund);
  sqlite::Transaktion transaktion(db);
  if (transaktion.begonnen() != SQLITE_OK) return transaktion.begonnen();
  // The reason is read while the transaction is open: rolling it back
  // clears the connection's message.
  const auto gescheitert = [&](int fehler) {
    if (grund.empty()) grund = sqlite_grund(db, fehler);
    return fehler;
  };
  // Another connection may have created it meanwhile.
  rc = version_pruefen(db, version, grund);
  if (rc != SQLITE_OK) return gescheitert(rc);
  rc = schema_erkennen(db, version, grund);
  if (rc != SQLITE_OK || version == SCHEMA_VERSION) return gescheitert(rc);
  if (version == 1) {
    rc = schema_zwei(db);
    if (rc != SQLITE_OK) return gescheitert(rc);
  }
  rc = sqlite::ausfuehren(db, SCHEMA);
  if (rc != SQLITE_OK) return gescheitert(rc);
  rc = sqlite::ausfuehren(db, ("PRAGMA user_version = " + std::to_string(SCHEMA_VERSION)).c_str());
  if (rc != SQLITE_OK) return gescheitert(rc);
  rc = transaktion.abschliessen();
  if (rc != SQLITE_OK) return gescheitert(rc);
  return rc;
}

// Reads the counters and the newest rows of the table and of the index: a
// truncated file or a damaged index page fails here in most cases.
int probelesen(sqlite3* db) {
  for (const char* sql : {"SELECT laeufe + bytes FROM summe WHERE id = 1",
                          "SELECT count(*) FROM (SELECT id FROM laeufe ORDER BY beginn DESC, id DESC LIMIT 8)",
                          // A scan of the index would read laeufe (external content): a
                          // query reads the index's own tables.
                          "SELECT count(*) FROM laeufe_index WHERE laeufe_index MATCH '\"tandrelprobe\"'"}) {
    std::int64_t wert = 0;
    const int rc = eine_zahl(db, sql, wert);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

// Whether the file starts as an SQLite database does, or is empty (new).
// Checked before SQLite opens it: SQLite would reset the log beside a file it
// cannot read, and that log goes aside with the file for whoever looks into it.
bool kopf_passt(const fs::path& datei) {
  // A stream on the path itself: on Windows it opens the wide name.
  std::ifstream ein(datei, std::ios::binary);
  if (!ein) return true;  // opening will say why
  char kopf[16] = {};
  ein.read(kopf, sizeof kopf);
  const auto gelesen = static_cast<std::size_t>(ein.gcount());
  return gelesen == 0 || (gelesen == sizeof kopf && std::memcmp(kopf, "SQLite format 3", sizeof kopf) == 0);
}

// Whether the failed open was about the side files (-wal, -shm) rather than
// the file: locked by a writer or damaged, the file alone reads no better.
bool ohne_nebendateien_lesbar(int rc) {
  switch (rc) {
    case SQLITE_IOERR_SHMOPEN:
    case SQLITE_IOERR_SHMSIZE:
    case SQLITE_IOERR_SHMMAP:
    case SQLITE_IOERR_SHMLOCK:
      return true;
    default:
      return sqlite::primaer(rc) == SQLITE_CANTOPEN || sqlite::primaer(rc) == SQLITE_READONLY;
  }
}

// The file's URI with immutable=1, every byte but the plain ones escaped.
std::string unveraenderlich_uri(const fs::path& datei) {
  std::error_code fehler;
  fs::path voll = fs::absolute(datei, fehler);
  if (fehler) voll = datei;
  std::string pfad = pfad_als_utf8(voll);
#ifdef _WIN32
  std::replace(pfad.begin(), pfad.end(), '\\', '/');
#endif
  if (!pfad.empty() && pfad.front() != '/') pfad.insert(pfad.begin(), '/');  // "C:/…"
  std::string uri = "file:";
  for (const char c : pfad) {
    const auto b = static_cast<unsigned char>(c);
    if (std::isalnum(b) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~' || c == ':') {
      uri += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", b);
      uri += hex;
    }
  }
  return uri + "?immutable=1";
}

// The reason when a FIFO, folder or link lies where SQLite keeps a side
// file: it opens them without O_NONBLOCK, and a FIFO it can only read would
// block it for good. Empty when there is none.
std::string fremde_nebendatei(const fs::path& datei) {
  for (const char* endung : {"-wal", "-shm", "-journal"}) {
    if (nebendatei(datei, endung).art == Nebendatei::fremd) {
      return pfad_als_utf8(datei.filename()) + endung + ": not a regular file";
    }
  }
  return {};
}

// The settings of every connection to the history, the writer's and the
// readers'. Every value read or written is bounded: a text beyond this, even
// in a foreign file, fails its statement instead of filling the memory. The
// bound holds for a whole row too, which has five texts of at most
// VERLAUF_MAX_TEXT_BYTES each.
int verbindung_einstellen(sqlite3* db, std::string& grund) {
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 3000);
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, static_cast<int>(6 * VERLAUF_MAX_TEXT_BYTES));
  if (!fts_treffer_anmelden(db)) {
    grund = "SQLite without FTS5";
    return SQLITE_ERROR;
  }
  return SQLITE_OK;
}

// Opens name (a path or a URI) with the reader's settings and reads a little
// of every table; grund holds the reason when it fails.
int lesend_oeffnen(const std::string& name, int art, VerlaufSpeicher::Innen& innen, std::string& grund) {
  sqlite3* roh = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &roh, art | SQLITE_OPEN_NOMUTEX, nullptr);
  innen.db.reset(roh);
  sqlite3* db = innen.db.get();
  if (rc == SQLITE_OK) {
    rc = verbindung_einstellen(db, grund);
    if (rc != SQLITE_OK) return rc;
    // Whatever this connection runs, it changes nothing.
    rc = sqlite::ausfuehren(db, "PRAGMA query_only = 1");
    if (rc == SQLITE_OK) rc = probelesen(db);
  }
  if (rc != SQLITE_OK) grund = sqlite_grund(db, rc);
  return rc;
}

}  // namespace

int verbinden(const fs::path& datei, VerlaufSpeicher::Innen& innen, std::string& grund) {
  grund = fremde_nebendatei(datei);
  if (!grund.empty()) return SQLITE_CANTOPEN;
  if (!kopf_passt(datei)) {
    grund = sqlite3_errstr(SQLITE_NOTADB);
    return SQLITE_NOTADB;
  }
  sqlite3* roh = nullptr;
  int rc = sqlite3_open_v2(pfad_als_utf8(datei).c_str(), &roh,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  innen.db.reset(roh);
  if (rc != SQLITE_OK) {
    grund = sqlite_grund(roh, rc);
    return rc;
  }
  sqlite3* db = innen.db.get();
  rc = verbindung_einstellen(db, grund);
  if (rc != SQLITE_OK) return rc;
  // A run's write can grow the log by its document's size; once copied back,
  // the log is cut to this bound instead of keeping its largest size.
  for (const char* sql :
       {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL", "PRAGMA journal_size_limit = 4194304"}) {
    rc = sqlite::ausfuehren(db, sql);
    if (rc != SQLITE_OK) {
      grund = sqlite_grund(db, rc);
      return rc;
    }
  }
  rc = schema_anlegen(db, grund);
  if (rc == SQLITE_OK) rc = probelesen(db);
  if (rc != SQLITE_OK && grund.empty()) grund = sqlite_grund(db, rc);
  return rc;
}

int lesend_verbinden(const fs::path& datei, VerlaufSpeicher::Innen& innen, std::string& grund) {
  std::error_code fehler;
  if (!fs::is_regular_file(datei, fehler)) {
    grund = pfad_als_utf8(datei.filename()) + ": not a regular file";
    return SQLITE_CANTOPEN;
  }
  if (!kopf_passt(datei)) {
    grund = sqlite3_errstr(SQLITE_NOTADB);
    return SQLITE_NOTADB;
  }
  int rc = SQLITE_CANTOPEN;
  grund = fremde_nebendatei(datei);
  if (grund.empty()) {
    // Without SQLITE_OPEN_CREATE: a missing file stays missing. Read-write all
    // the same, since a reader of a WAL database may have to set up its index.
    rc = lesend_oeffnen(pfad_als_utf8(datei), SQLITE_OPEN_READWRITE, innen, grund);
    if (rc == SQLITE_OK || !ohne_nebendateien_lesbar(rc)) return rc;
    innen.db.reset();
  }
  // The side files cannot be had, as on a read-only medium. The file alone
  // is the whole history only without a log to apply: a log with frames
  // holds runs the file lacks, and may hold pages a checkpoint was copying.
  for (const char* endung : {"-wal", "-journal"}) {
    if (nebendatei(datei, endung).art == Nebendatei::mit_inhalt) {
      grund += std::string("; ") + pfad_als_utf8(datei.filename()) + endung +
               " holds changes that cannot be read without it";
      return rc;
    }
  }
  // immutable: SQLite reads the file alone, without locks or side files.
  std::string zweiter_grund;
  rc = lesend_oeffnen(unveraenderlich_uri(datei), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, innen, zweiter_grund);
  grund = rc == SQLITE_OK ? std::string() : zweiter_grund;
  return rc;
}

}  // namespace verlauf_intern

std::optional<fs::path> verlauf_beiseitelegen(const fs::path& datei) {
  try {
    const std::string stempel = ortszeit_text(std::time(nullptr), "%Y%m%d-%H%M%S");
    fs::path basis = datei;
    basis += ".kaputt-" + stempel;
    // Two damaged files within one second keep both.
    std::optional<fs::path> ziel;
    for (int nummer = 1; nummer <= 100 && !ziel; ++nummer) {
      fs::path kandidat = basis;
      if (nummer > 1) kandidat += "-" + std::to_string(nummer);
      switch (umbenennen_ohne_ersetzen(datei, kandidat)) {
        case UmbenennenErgebnis::umbenannt:
          ziel = kandidat;
          break;
        case UmbenennenErgebnis::ziel_existiert:
          continue;
        case UmbenennenErgebnis::fehlgeschlagen:
          return std::nullopt;
      }
    }
    if (!ziel) return std::nullopt;
    // The old log must not stay beside the new file: SQLite would take its
    // pages for the new database's. When it cannot follow, it goes.
    for (const char* endung : {"-wal", "-shm"}) {
      fs::path neben = datei;
      neben += endung;
      fs::path neben_ziel = *ziel;
      neben_ziel += endung;
      std::error_code fehler;
      if (!fs::exists(fs::symlink_status(neben, fehler))) continue;
      fs::rename(neben, neben_ziel, fehler);
      if (fehler) {
        fs::remove(neben, fehler);
        if (fehler) return std::nullopt;
      }
    }
    return ziel;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace tandrel
