/*
 * Turns what the history returns into texts, colours and documents that the views can draw. List
 * rows, the search and a possible read error go through verlauf_liste, which settles wording and
 * colour per row and falls back to a message when there is no row. A run kept only as texts takes
 * two steps: verlauf_ersatzdokument rebuilds a document from them, then verlauf_ersatzmodell feeds
 * that to schwarm_modell and corrects its single card. The functions keep no state between calls.
 */
#include "views/verlauf_modell.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "ui/dokument.hpp"
#include "ui/aussehen.hpp"
#include "text/ortszeit.hpp"
#include "text/utf8.hpp"
#include "views/anzeige.hpp"
#include "views/lauf_nummer.hpp"

namespace tandrel {
namespace {

std::string dauer_text(const std::optional<double>& s) {
  // Written as !(>= 0) so that NaN is turned away along with negative values; the upper bound
  // keeps the number well within the buffer.
  if (!s || !(*s >= 0) || *s > 1e9) return {};
  char puffer[32];
  std::snprintf(puffer, sizeof puffer, "%.1f s", *s);
  return puffer;
}

// Splits a snippet at its marks (before anything else: a line of its own
// would turn them into blanks), then makes each part fit for one line, all
// parts together at most VERLAUF_AUSSCHNITT_ZEICHEN characters.
std::vector<std::pair<std::string, bool>> ausschnitt_teile(const std::string& roh) {
  std::vector<std::pair<std::string, bool>> teile;
  std::size_t rest = VERLAUF_AUSSCHNITT_ZEICHEN;
  bool treffer = false;
  std::size_t anfang = 0;
  // Runs one step past the last character, so the end of the text closes the last part as a mark
  // would. With marks around "cd" in "abcdef" the parts are "ab" false, "cd" true, "ef" false.
  for (std::size_t i = 0; i <= roh.size() && rest > 0; ++i) {
    if (i < roh.size() && roh[i] != AUSSCHNITT_AN && roh[i] != AUSSCHNITT_AUS) continue;
    std::string teil = einzeilig(std::string_view(roh).substr(anfang, i - anfang), rest);
    if (!teil.empty()) {
      rest -= std::min(rest, zeichenzahl(teil));
      teile.emplace_back(std::move(teil), treffer);
    }
    // Set only after the part before the mark is stored, since the mark governs the text that
    // follows it.
    if (i < roh.size()) treffer = roh[i] == AUSSCHNITT_AN;
    anfang = i + 1;
  }
  return teile;
}

}  // namespace

std::string verlauf_zeit(std::int64_t sekunden) {
  const std::string text = ortszeit_text(static_cast<std::time_t>(sekunden), "%d.%m.%Y %H:%M");
  return text.empty() ? "?" : text;
}

std::string verlauf_fehler_text(const std::string& grund) {
  return "Verlauf nicht lesbar: " + einzeilig(grund, VERLAUF_AUSSCHNITT_ZEICHEN);
}

VerlaufListenModell verlauf_liste(const std::vector<VerlaufZeile>& zeilen, const std::string& suche,
                                  const std::string& fehler, const std::optional<VerlaufLaufend>& laufend,
                                  std::optional<std::int64_t> gefunden) {
  VerlaufListenModell m;
  if (!fehler.empty()) {
    // What part of the list could be read is no answer: nothing is shown but why.
    m.leer = verlauf_fehler_text(fehler);
    m.fehler = true;
    return m;
  }
  for (const VerlaufZeile& z : zeilen) {
    VerlaufZeilenModell r;
    r.id = z.id;
    r.zeit = verlauf_zeit(z.beginn);
    r.lauf = "Lauf " + lauf_anzeige(z.lauf);
    // Asks for 49 characters, one more than may be shown, so that the next check can tell a longer
    // mission from one of exactly 48.
    r.mission = einzeilig(z.mission, VERLAUF_LISTE_MISSION_ZEICHEN + 1);
    if (zeichenzahl(r.mission) > VERLAUF_LISTE_MISSION_ZEICHEN) {
      r.mission = kuerze(r.mission, VERLAUF_LISTE_MISSION_ZEICHEN - 1) + "…";
    }
    if (r.mission.empty()) r.mission = "(ohne Mission)";
    if (z.urteil == "GO") {
      r.urteil = "GO";
      r.urteil_farbe = SIGNAL;
    } else if (z.urteil == "NACHBESSERN") {
      r.urteil = "NACHBESSERN";
      // A stored verdict wins over the running state, and both service and run key must match, as
      // another service may use the same key.
      r.urteil_farbe = ALARM;
    } else if (!z.urteil && laufend && z.dienst == laufend->dienst && z.lauf == laufend->lauf) {
      r.urteil = "läuft";
      r.urteil_farbe = TEAL;
    } else {
      r.urteil = "—";
      r.urteil_farbe = DIM;
    }
    r.dauer = dauer_text(z.dauer_s);
    r.macher = std::to_string(z.macher) + " Macher";
    if (!z.ausschnitt.empty()) r.ausschnitt = ausschnitt_teile(z.ausschnitt);
    m.zeilen.push_back(std::move(r));
  }
  if (!ohne_rand(suche).empty()) {
    const std::int64_t gezeigt = static_cast<std::int64_t>(m.zeilen.size());
    // The count never falls below the rows shown, even when gefunden is missing or smaller. 350
    // found with 200 rows gives "350 Treffer · 200 gezeigt".
    const std::int64_t alle = std::max(gefunden.value_or(gezeigt), gezeigt);
    m.treffer = std::to_string(alle) + " Treffer";
    if (gezeigt < alle) m.treffer += " · " + std::to_string(gezeigt) + " gezeigt";
  }
  if (m.zeilen.empty()) {
    m.leer = ohne_rand(suche).empty() ? "Noch keine Läufe gesehen: jeder Lauf, den die Konsole zeigt, kommt hierher."
                                      : "Kein Lauf enthält „" + einzeilig(suche, 40) + "“.";
  }
  return m;
}

Json verlauf_ersatzdokument(const VerlaufLauf& t) {
  Json d = Json::object();
  d["lauf"] = t.lauf;
  d["phase"] = "nur Texte gespeichert";
  d["mission"] = t.mission;
  // The strategist's part was kept as text, or as the JSON text of its object.
  std::optional<Json> strateg = t.strateg.rfind("{", 0) == 0 ? json_lesen(t.strateg) : std::nullopt;
  d["strateg"] = strateg && strateg->is_object() ? std::move(*strateg) : Json{{"text", t.strateg}};
  Json macher = Json::array();
  // One entry stands for all makers, and it is added even without text if the run had any.
  if (t.macher > 0 || !t.macher_texte.empty()) macher.push_back(Json{{"text", t.macher_texte}});
  d["macher"] = std::move(macher);
  d["synthese"] = Json{{"text", t.synthese}};
  if (t.dauer_s) d["timing"] = Json{{"total_s", *t.dauer_s}};
  return d;
}

SchwarmModell verlauf_ersatzmodell(const Json& ersatzdokument, std::int64_t macher) {
  SchwarmModell m = schwarm_modell(ersatzdokument);
  // The document holds one entry at most, so the true number of makers has to come in as macher; a
  // single maker's card stays as it is.
  if (macher > 1 && !m.karten.empty()) {
    m.karten[0].city_zeile = "alle " + std::to_string(macher) + " Macher nacheinander";
  }
  return m;
}

std::string verlauf_stand_text(const VerlaufStand& stand) {
  const double mb = static_cast<double>(stand.bytes) / (1024.0 * 1024.0);
  char groesse[32];
  std::snprintf(groesse, sizeof groesse, "%.1f MB", mb);
  std::string g = groesse;
  // Swaps the decimal point for a comma: 3565158 bytes become "3.4 MB", then "3,4 MB".
  for (char& c : g) {
    if (c == '.') c = ',';
  }
  const std::string laeufe = stand.laeufe == 1 ? "1 Lauf" : std::to_string(stand.laeufe) + " Läufe";
  return laeufe + " gespeichert · " + g;
}

}  // namespace tandrel
