// Telling the history's own database from another program's, and the step
// of a file of the first schema to the second.

#include <optional>
#include <string>

#include "history/lauf_schluessel.hpp"
#include "history/verlauf_intern.hpp"

namespace tandrel::verlauf_intern {
namespace {

std::optional<Json> umzug_wert(sqlite3_value* wert) {
  if (sqlite3_value_type(wert) == SQLITE_NULL) return std::nullopt;
  const auto* zeichen = reinterpret_cast<const char*>(sqlite3_value_text(wert));
  if (!zeichen) return std::nullopt;
  return json_lesen(std::string_view(zeichen, static_cast<std::size_t>(sqlite3_value_bytes(wert))));
}

void umzug_ergebnis(sqlite3_context* kontext, const std::string& text) {
  sqlite3_result_text64(kontext, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// tandrel_lauf_schluessel(number as JSON, number kept): the key the writer
// gives the document's number; a row without a usable number keeps the one
// the first schema kept.
void umzug_schluessel(sqlite3_context* kontext, int, sqlite3_value** werte) {
  try {
    const std::optional<Json> nummer = umzug_wert(werte[0]);
    const bool brauchbar = nummer && ((nummer->is_string() && !nummer->get_ref<const Json::string_t&>().empty()) ||
                                      (nummer->is_number() && *nummer != 0));
    if (brauchbar) {
      umzug_ergebnis(kontext, lauf_schluessel_bilden(*nummer));
      return;
    }
    const auto* alt = reinterpret_cast<const char*>(sqlite3_value_text(werte[1]));
    umzug_ergebnis(kontext, lauf_schluessel_alt(alt ? std::string_view(alt, sqlite3_value_bytes(werte[1])) : ""));
  } catch (...) {
    sqlite3_result_error_nomem(kontext);
  }
}

// tandrel_strateg_text(strategist as JSON): its text as the writer keeps it,
// the member "text" of an object, a plain text itself; NUL and the snippet
// marks made blanks as in every stored text.
void umzug_strateg(sqlite3_context* kontext, int, sqlite3_value** werte) {
  try {
    std::optional<Json> strateg = umzug_wert(werte[0]);
    std::optional<Json> text;
    if (strateg && strateg->is_object()) {
      if (auto it = strateg->find("text"); it != strateg->end()) text = std::move(*it);
    } else {
      text = std::move(strateg);
    }
    std::string aus;
    if (!text || text->is_null()) {
    } else if (text->is_string()) {
      aus = text->get<std::string>();
    } else if (text->is_boolean()) {
      aus = text->get<bool>() ? "ja" : "nein";
    } else {
      aus = json_schreiben(*text);
      // A list or an object in its JSON text, which is ASCII, cut as a view cuts it.
      if (!text->is_number() && aus.size() > 200) aus.resize(200);
    }
    for (char& c : aus) {
      if (c == '\0' || c == AUSSCHNITT_AN || c == AUSSCHNITT_AUS) c = ' ';
    }
    umzug_ergebnis(kontext, aus);
  } catch (...) {
    sqlite3_result_error_nomem(kontext);
  }
}

// The new keys are first written behind a control character, which neither
// a number the first schema kept (cut for display, so on one line) nor a new
// key holds: no row's new key meets another row's old one on the way.
constexpr const char* ZWEI = R"sql(
DROP TRIGGER IF EXISTS laeufe_texte;
UPDATE laeufe SET lauf = char(1) || n.lauf, strateg = n.strateg,
    groesse = laeufe.groesse - length(CAST(laeufe.strateg AS BLOB)) + length(CAST(n.strateg AS BLOB))
  FROM (SELECT id,
               tandrel_lauf_schluessel(CASE WHEN json_valid(dokument) THEN dokument -> '$.lauf' END, lauf) AS lauf,
               CASE WHEN json_valid(dokument) THEN tandrel_strateg_text(dokument -> '$.strateg')
                    WHEN json_valid(strateg) AND json_type(strateg) = 'object' THEN tandrel_strateg_text(strateg)
                    ELSE strateg END AS strateg
          FROM laeufe) AS n
  WHERE n.id = laeufe.id;
UPDATE laeufe SET lauf = substr(lauf, 2);
INSERT INTO laeufe_index(laeufe_index) VALUES ('rebuild');
)sql";

}  // namespace

int schema_erkennen(sqlite3* db, std::int64_t version, std::string& grund) {
  // Ours creates its tables and sets the version in one transaction: tables
  // at version 0 are another program's.
  const char* sql = version == 0 ? "SELECT count(*) = 0 FROM sqlite_schema"
                                 : R"sql(SELECT
      (SELECT count(*) FROM pragma_table_info('laeufe') WHERE name IN
        ('id', 'dienst', 'lauf', 'signatur', 'beginn', 'zeit', 'urteil', 'dauer_s', 'macher', 'groesse',
         'mission', 'strateg', 'macher_texte', 'synthese', 'dokument')) = 15
      AND (SELECT count(*) FROM pragma_table_info('summe') WHERE name IN ('id', 'laeufe', 'bytes')) = 3
      AND EXISTS (SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'laeufe_index'))sql";
  sqlite::Anweisung anweisung(db, sql);
  const int rc = anweisung.schritt();
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
  if (anweisung.spalte_zahl(0) != 0) return SQLITE_OK;
  grund = "no history database: its tables are another program's";
  return SQLITE_NOTADB;
}

int schema_zwei(sqlite3* db) {
  constexpr int art = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  int rc = sqlite3_create_function_v2(db, "tandrel_lauf_schluessel", 2, art, nullptr, umzug_schluessel, nullptr,
                                      nullptr, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_create_function_v2(db, "tandrel_strateg_text", 1, art, nullptr, umzug_strateg, nullptr, nullptr,
                                    nullptr);
  }
  if (rc != SQLITE_OK) return rc;
  return sqlite::ausfuehren(db, ZWEI);
}

}  // namespace tandrel::verlauf_intern
