#include "history/verlauf_speicher.hpp"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "history/verlauf_intern.hpp"
#include "text/pfad.hpp"
#include "text/utf8.hpp"

namespace tandrel {
namespace fs = std::filesystem;

namespace {

// A text as it is stored and indexed: valid UTF-8 (SQLite's functions and
// the tokenizer assume it), the snippet marks and NUL made spaces, and cut to
// VERLAUF_MAX_TEXT_BYTES before a whole character. A text that is so already,
// as nearly every one is, is bound where it lies: a maker's text of
// megabytes is not copied for it.
class SpeicherText {
 public:
  explicit SpeicherText(std::string_view roh) {
    static constexpr std::string_view MARKEN("\x02\x03\0", 3);
    static_assert(MARKEN[0] == AUSSCHNITT_AN && MARKEN[1] == AUSSCHNITT_AUS);
    if (roh.size() <= VERLAUF_MAX_TEXT_BYTES && roh.find_first_of(MARKEN) == std::string_view::npos &&
        ist_gueltiges_utf8(roh)) {
      sicht_ = roh;
      return;
    }
    eigen_ = ist_gueltiges_utf8(roh) ? std::string(roh) : utf8_ersetzen(roh);
    for (char& c : eigen_) {
      if (c == AUSSCHNITT_AN || c == AUSSCHNITT_AUS || c == '\0') c = ' ';
    }
    if (eigen_.size() > VERLAUF_MAX_TEXT_BYTES) {
      std::size_t schnitt = VERLAUF_MAX_TEXT_BYTES;
      while (schnitt > 0 && (static_cast<unsigned char>(eigen_[schnitt]) & 0xC0) == 0x80) --schnitt;
      eigen_.resize(schnitt);
    }
    sicht_ = eigen_;
  }
  SpeicherText(const SpeicherText&) = delete;
  SpeicherText& operator=(const SpeicherText&) = delete;

  std::string_view sicht() const { return sicht_; }
  std::size_t size() const { return sicht_.size(); }

 private:
  std::string eigen_;
  std::string_view sicht_;
};

// The text speichern returns for a failed step.
std::string speicher_grund(sqlite3* db, int rc) {
  if (sqlite::ist_kaputt(rc)) return SPEICHER_KAPUTT;
  if (sqlite::ist_besetzt(rc)) return SPEICHER_BESETZT;
  const char* meldung = sqlite3_errmsg(db);
  return meldung && *meldung && std::string_view(meldung) != "not an error" ? meldung : sqlite3_errstr(rc);
}

// Whether summe can be right: as many runs as the table holds (counted on its
// smallest index, which costs little), and no more bytes than the file has.
// A full sum of the sizes would read every row at each write once the history
// is at its bound.
int zaehler_pruefen(sqlite3* db, std::int64_t laeufe, std::int64_t bytes, bool& plausibel) {
  plausibel = false;
  if (laeufe < 0 || bytes < 0) return SQLITE_OK;
  sqlite::Anweisung zaehlen(db,
                            "SELECT (SELECT count(*) FROM laeufe), page_count * page_size "
                            "FROM pragma_page_count(), pragma_page_size()");
  const int rc = zaehlen.schritt();
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
  plausibel = zaehlen.spalte_zahl(0) == laeufe && bytes <= zaehlen.spalte_zahl(1);
  return SQLITE_OK;
}

// Sets summe from the table itself.
int neu_zaehlen(sqlite3* db, std::int64_t& laeufe, std::int64_t& bytes) {
  {
    sqlite::Anweisung zaehlen(db, "SELECT count(*), coalesce(sum(groesse), 0) FROM laeufe");
    const int rc = zaehlen.schritt();
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
    laeufe = zaehlen.spalte_zahl(0);
    bytes = zaehlen.spalte_zahl(1);
  }
  sqlite::Anweisung setzen(db, "UPDATE summe SET laeufe = ?1, bytes = ?2 WHERE id = 1");
  setzen.zahl(1, laeufe);
  setzen.zahl(2, bytes);
  const int rc = setzen.schritt();
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Deletes the oldest runs (by zeit) but the one just written until both
// bounds hold again; the triggers take their index entries and bytes with them.
int grenzen_halten(sqlite3* db, std::int64_t neu, std::int64_t max_laeufe, std::int64_t max_bytes) {
  std::int64_t laeufe = 0;
  std::int64_t bytes = 0;
  {
    sqlite::Anweisung summe(db, "SELECT laeufe, bytes FROM summe WHERE id = 1");
    const int rc = summe.schritt();
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
    laeufe = summe.spalte_zahl(0);
    bytes = summe.spalte_zahl(1);
  }
  if (laeufe >= 0 && bytes >= 0 && laeufe <= max_laeufe && bytes <= max_bytes) return SQLITE_OK;
  // Runs are deleted on the counter's word only once the table bears it out:
  // a damaged counter would otherwise take every run with it.
  bool plausibel = false;
  int rc = zaehler_pruefen(db, laeufe, bytes, plausibel);
  if (rc != SQLITE_OK) return rc;
  if (!plausibel) {
    rc = neu_zaehlen(db, laeufe, bytes);
    if (rc != SQLITE_OK) return rc;
    if (laeufe <= max_laeufe && bytes <= max_bytes) return SQLITE_OK;
  }

  // The ids first, then the deletes: a cursor over the rows being deleted
  // would see an undefined order.
  std::vector<std::int64_t> weg;
  {
    sqlite::Anweisung aelteste(db, "SELECT id, groesse FROM laeufe WHERE id <> ?1 ORDER BY zeit, id");
    aelteste.zahl(1, neu);
    while (laeufe > max_laeufe || bytes > max_bytes) {
      const int rc = aelteste.schritt();
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) return rc;
      weg.push_back(aelteste.spalte_zahl(0));
      --laeufe;
      bytes -= aelteste.spalte_zahl(1);
    }
  }
  sqlite::Anweisung loeschen(db, "DELETE FROM laeufe WHERE id = ?1");
  for (const std::int64_t id : weg) {
    loeschen.zahl(1, id);
    const int rc = loeschen.schritt();
    if (rc != SQLITE_DONE) return rc;
    loeschen.zuruecksetzen();
  }
  return SQLITE_OK;
}

}  // namespace

VerlaufSpeicher::VerlaufSpeicher(std::unique_ptr<Innen> innen) : innen_(std::move(innen)) {}
VerlaufSpeicher::~VerlaufSpeicher() = default;

VerlaufOeffnung VerlaufSpeicher::oeffnen(const fs::path& datei) {
  VerlaufOeffnung oeffnung;
  try {
    std::string grund;
    if (!verlauf_intern::ordner_anlegen(datei.parent_path(), grund)) {
      oeffnung.fehler = grund;
      return oeffnung;
    }
    // At most once aside: a new file that is damaged too is not the file's fault.
    for (int versuch = 0; versuch < 2; ++versuch) {
      grund.clear();
      if (!verlauf_intern::datei_anlegen(datei, grund)) {
        oeffnung.fehler = grund;
        return oeffnung;
      }
      auto innen = std::make_unique<Innen>();
      const int rc = verlauf_intern::verbinden(datei, *innen, grund);
      if (rc == SQLITE_OK) {
        verlauf_intern::nebendateien_schuetzen(datei);
        oeffnung.speicher.reset(new VerlaufSpeicher(std::move(innen)));
        return oeffnung;
      }
      innen.reset();  // closes the connection before the file moves
      if (!sqlite::ist_kaputt(rc) || versuch > 0) {
        oeffnung.fehler = sqlite::ist_besetzt(rc) ? SPEICHER_BESETZT : grund;
        return oeffnung;
      }
      oeffnung.beiseite = verlauf_beiseitelegen(datei);
      if (!oeffnung.beiseite) {
        oeffnung.fehler = grund + " (cannot be moved aside)";
        return oeffnung;
      }
    }
  } catch (const std::exception& e) {
    oeffnung.speicher.reset();
    oeffnung.fehler = e.what();
  }
  return oeffnung;
}

VerlaufLesezugriff VerlaufSpeicher::oeffnen_lesend(const fs::path& datei) {
  VerlaufLesezugriff zugriff;
  try {
    std::error_code fehler;
    const fs::file_status art = fs::status(datei, fehler);
    // No file is a history that has seen no run yet; any other fault is not.
    if (art.type() == fs::file_type::not_found) return zugriff;
    if (fehler) {
      zugriff.fehler = pfad_als_utf8(datei.filename()) + ": " + fehler.message();
      return zugriff;
    }
    auto innen = std::make_unique<Innen>();
    std::string grund;
    if (verlauf_intern::lesend_verbinden(datei, *innen, grund) != SQLITE_OK) {
      zugriff.fehler = grund.empty() ? std::string("cannot be read") : grund;
      return zugriff;
    }
    zugriff.speicher.reset(new VerlaufSpeicher(std::move(innen)));
  } catch (const std::exception& e) {
    zugriff.speicher.reset();
    zugriff.fehler = e.what();
  }
  return zugriff;
}

std::string VerlaufSpeicher::speichern(const VerlaufLauf& lauf) {
  try {
    sqlite3* db = innen_->db.get();
    const SpeicherText dienst(lauf.dienst);
    const SpeicherText nummer(lauf.lauf);
    const SpeicherText mission(lauf.mission);
    const SpeicherText strateg(lauf.strateg);
    const SpeicherText macher_texte(lauf.macher_texte);
    const SpeicherText synthese(lauf.synthese);
    // A document cut in the middle would no longer be JSON: too large, none.
    const std::string_view dokument =
        lauf.dokument.size() <= VERLAUF_MAX_TEXT_BYTES ? std::string_view(lauf.dokument) : std::string_view();
    const auto groesse =
        static_cast<std::int64_t>(mission.size() + strateg.size() + macher_texte.size() + synthese.size() + dokument.size());

    sqlite::Transaktion transaktion(db);
    if (transaktion.begonnen() != SQLITE_OK) return speicher_grund(db, transaktion.begonnen());
    // An equal signature changes nothing: the update is skipped, and no id
    // comes back. beginn stays the first zeit the run was seen.
    sqlite::Anweisung schreiben(db, R"sql(
      INSERT INTO laeufe(dienst, lauf, signatur, beginn, zeit, urteil, dauer_s, macher, groesse,
                         mission, strateg, macher_texte, synthese, dokument)
        VALUES (?1, ?2, ?3, ?4, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)
      ON CONFLICT(dienst, lauf) DO UPDATE SET
        signatur = excluded.signatur, zeit = excluded.zeit, urteil = excluded.urteil,
        dauer_s = excluded.dauer_s, macher = excluded.macher, groesse = excluded.groesse,
        mission = excluded.mission, strateg = excluded.strateg, macher_texte = excluded.macher_texte,
        synthese = excluded.synthese, dokument = excluded.dokument
        WHERE laeufe.signatur IS NOT excluded.signatur
      RETURNING id)sql");
    schreiben.text(1, dienst.sicht());
    schreiben.text(2, nummer.sicht());
    schreiben.text(3, lauf.signatur);
    schreiben.zahl(4, lauf.zeit);
    schreiben.text_oder_null(5, lauf.urteil);
    schreiben.kommazahl(6, lauf.dauer_s);
    schreiben.zahl(7, lauf.macher);
    schreiben.zahl(8, groesse);
    schreiben.text(9, mission.sicht());
    schreiben.text(10, strateg.sicht());
    schreiben.text(11, macher_texte.sicht());
    schreiben.text(12, synthese.sicht());
    schreiben.text(13, dokument);
    int rc = schreiben.schritt();
    if (rc == SQLITE_DONE) return {};  // unchanged; the destructor ends the empty transaction
    if (rc != SQLITE_ROW) return speicher_grund(db, rc);
    const std::int64_t id = schreiben.spalte_zahl(0);
    rc = schreiben.schritt();
    if (rc != SQLITE_DONE) return speicher_grund(db, rc);

    rc = grenzen_halten(db, id, innen_->max_laeufe, innen_->max_bytes);
    if (rc != SQLITE_OK) return speicher_grund(db, rc);
    rc = transaktion.abschliessen();
    if (rc != SQLITE_OK) return speicher_grund(db, rc);
    return {};
  } catch (const std::exception& e) {
    return e.what();
  }
}

std::optional<std::string> VerlaufSpeicher::dokument(std::int64_t id) {
  lesefehler_.clear();
  try {
    sqlite3* db = innen_->db.get();
    sqlite::Anweisung lesen(db, "SELECT dokument FROM laeufe WHERE id = ?1");
    lesen.zahl(1, id);
    const int rc = lesen.schritt();
    if (rc == SQLITE_ROW) return lesen.spalte_text(0);
    if (rc != SQLITE_DONE) lesefehler_ = verlauf_intern::lese_grund(db, rc);
  } catch (const std::exception& e) {
    lesefehler_ = e.what();
  }
  return std::nullopt;
}

std::optional<VerlaufLauf> VerlaufSpeicher::texte(std::int64_t id) {
  lesefehler_.clear();
  try {
    sqlite3* db = innen_->db.get();
    sqlite::Anweisung lesen(db, R"sql(
      SELECT dienst, lauf, zeit, urteil, dauer_s, macher, mission, strateg, macher_texte, synthese
        FROM laeufe WHERE id = ?1)sql");
    lesen.zahl(1, id);
    const int rc = lesen.schritt();
    if (rc == SQLITE_ROW) {
      VerlaufLauf lauf;
      lauf.dienst = lesen.spalte_text(0);
      lauf.lauf = lesen.spalte_text(1);
      lauf.zeit = lesen.spalte_zahl(2);
      lauf.urteil = lesen.spalte_text_oder_null(3);
      lauf.dauer_s = lesen.spalte_kommazahl(4);
      lauf.macher = lesen.spalte_zahl(5);
      lauf.mission = lesen.spalte_text(6);
      lauf.strateg = lesen.spalte_text(7);
      lauf.macher_texte = lesen.spalte_text(8);
      lauf.synthese = lesen.spalte_text(9);
      return lauf;
    }
    if (rc != SQLITE_DONE) lesefehler_ = verlauf_intern::lese_grund(db, rc);
  } catch (const std::exception& e) {
    lesefehler_ = e.what();
  }
  return std::nullopt;
}

VerlaufStand VerlaufSpeicher::stand() {
  lesefehler_.clear();
  VerlaufStand stand;
  try {
    sqlite3* db = innen_->db.get();
    {
      sqlite::Anweisung summe(db, "SELECT laeufe FROM summe WHERE id = 1");
      const int rc = summe.schritt();
      if (rc != SQLITE_ROW) {
        lesefehler_ = verlauf_intern::lese_grund(db, rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
        return stand;
      }
      stand.laeufe = summe.spalte_zahl(0);
    }
    sqlite::Anweisung seiten(db, "SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()");
    if (seiten.schritt() == SQLITE_ROW) stand.bytes = seiten.spalte_zahl(0);
    // The log holds pages not yet copied back; they are part of what the history takes.
    const char* name = sqlite3_db_filename(db, "main");
    if (name && *name) {
      std::error_code fehler;
      const auto wal = fs::file_size(pfad_aus_utf8(std::string(name) + "-wal"), fehler);
      if (!fehler) stand.bytes += static_cast<std::int64_t>(wal);
    }
  } catch (const std::exception& e) {
    lesefehler_ = e.what();
  }
  return stand;
}

void VerlaufSpeicher::sperre_abwarten(std::chrono::milliseconds dauer) {
  innen_->sperre_ms = static_cast<int>(dauer.count());
  sqlite3_busy_timeout(innen_->db.get(), innen_->sperre_ms);
}

bool VerlaufSpeicher::log_leeren() {
  sqlite3* db = innen_->db.get();
  // The tab's reads take milliseconds; another console's write may take
  // longer, and is no reason to hold up the runs that wait.
  sqlite3_busy_timeout(db, std::min(innen_->sperre_ms, 200));
  const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  sqlite3_busy_timeout(db, innen_->sperre_ms);
  return rc == SQLITE_OK;
}

void VerlaufSpeicher::grenzen_setzen(std::int64_t max_laeufe, std::int64_t max_bytes) {
  innen_->max_laeufe = max_laeufe;
  innen_->max_bytes = max_bytes;
}

fs::path verlauf_pfad(const fs::path& home) {
#ifdef _WIN32
  if (const wchar_t* lokal = _wgetenv(L"LOCALAPPDATA"); lokal && *lokal) {
    return fs::path(lokal) / "tandrel-client" / "verlauf.sqlite3";
  }
  return home / "AppData" / "Local" / "tandrel-client" / "verlauf.sqlite3";
#else
  // Relative values are to be ignored, as the XDG base directory rules say.
  if (const char* daten = std::getenv("XDG_DATA_HOME"); daten && *daten == '/') {
    return fs::path(daten) / "tandrel-client" / "verlauf.sqlite3";
  }
  return home / ".local" / "share" / "tandrel-client" / "verlauf.sqlite3";
#endif
}

}  // namespace tandrel
