#include "views/schwarm_modell.hpp"

#include <algorithm>
#include <utility>

#include "ui/dokument.hpp"
#include "ui/aussehen.hpp"
#include "views/anzeige.hpp"
#include "views/urteil.hpp"

namespace tandrel {
namespace {

// Display cuts in characters. The labels stay within a few lines of their
// width; the text widgets stay within what Tk lays out in a few milliseconds
// (lines of at most TEXTFELD_ZEILE characters, each line break about a
// microsecond), so that even 24 maker texts, the result and the log all
// changing at once keep one update well below 100 ms. A real document stays
// below every cut.
constexpr std::size_t STRATEG_ZEICHEN = 220;
constexpr std::size_t PHASE_ZEICHEN = 32;
constexpr std::size_t MISSION_ZEICHEN = 500;
constexpr std::size_t MISSION_ZEILEN = 8;
constexpr std::size_t MACHER_STATUS_ZEICHEN = 32;
constexpr std::size_t SAFETY_ZEICHEN = 160;
constexpr std::size_t MACHER_TEXT_ZEICHEN = 50000;
constexpr std::size_t MACHER_TEXT_ZEILEN = 1000;
constexpr std::size_t WERK_ZEICHEN = 200000;
constexpr std::size_t WERK_ZEILEN = 5000;
constexpr std::size_t LOG_TEXT_ZEICHEN = 2000;
constexpr std::size_t LOG_TEXT_ZEILEN = 20;

// A member cut for display without copying a long text first.
std::string einzeilig_wenn_leer(const Json* wert, std::string_view ersatz, std::size_t zeichen) {
  std::string puffer;
  return einzeilig(sicht_wenn_leer(wert, ersatz, puffer), zeichen);
}

std::string einzeilig_wenn_fehlend(const Json* wert, std::string_view ersatz, std::size_t zeichen) {
  std::string puffer;
  return einzeilig(sicht_wenn_fehlend(wert, ersatz, puffer), zeichen);
}

std::string status_zeile(const Json& d) {
  std::string badge;
  const Json* queue = feld(d, "queue_offen");
  if (!ist_leer(queue)) badge = " · " + einzeilig_wenn_leer(queue, "", ZAHL_ZEICHEN) + " in Queue";
  return "● " + einzeilig_wenn_fehlend(feld(d, "phase"), "?", PHASE_ZEICHEN) + " · Lauf " +
         einzeilig_wenn_fehlend(feld(d, "lauf"), "?", ZAHL_ZEICHEN) + badge;
}

// A list of texts joined with single spaces; a single value stands alone.
// Joining stops once the line is longer than its cut.
std::string safety_zeile(const Json* safety) {
  if (ist_leer(safety)) return {};
  std::string texte;
  if (safety->is_array()) {
    bool erste = true;
    for (const Json& eintrag : *safety) {
      if (texte.size() > SAFETY_ZEICHEN) break;
      if (!erste) texte += ' ';
      erste = false;
      texte += einzeilig_wenn_fehlend(&eintrag, "", SAFETY_ZEICHEN + 1);
    }
  } else {
    texte = einzeilig_wenn_fehlend(safety, "", SAFETY_ZEICHEN + 1);
  }
  return einzeilig("⚠ SAFETY: " + texte, SAFETY_ZEICHEN);
}

KartenModell karte(std::size_t i, const Json& m) {
  KartenModell k;
  k.titel = "MACHER " + std::to_string(i + 1);
  k.farbe = MACHER_FARBEN[i % std::size(MACHER_FARBEN)];
  const Json* provider = feld(m, "provider");
  k.city_zeile = einzeilig_wenn_leer(feld(m, "city"), "—", MODELL_ZEICHEN) +
                 (ist_leer(provider) ? "" : " @" + einzeilig_wenn_leer(provider, "", PROVIDER_ZEICHEN)) + "  ·  " +
                 einzeilig_wenn_leer(feld(m, "status"), "—", MACHER_STATUS_ZEICHEN);
  k.safety_zeile = safety_zeile(feld(m, "safety"));
  std::string puffer;
  k.text = fuer_textfeld(sicht_wenn_leer(feld(m, "text"), "", puffer), MACHER_TEXT_ZEICHEN, MACHER_TEXT_ZEILEN);
  return k;
}

std::string timing_zeile(const Json* timing) {
  const auto wert = [&](const char* name) {
    return einzeilig_wenn_fehlend(feld(timing, name), "?", ZEIT_ZEICHEN);
  };
  return "Strateg " + wert("strateg_s") + "s · Macher parallel " + wert("macher_parallel_s") + "s · Synthese " +
         wert("synthese_s") + "s · gesamt " + wert("total_s") + "s";
}

// The line "[{ts}] {text}" of an entry that is an object.
std::string log_zeile(const Json& eintrag) {
  std::string puffer;
  std::string zeile = "[";
  zeile += einzeilig_wenn_fehlend(feld(eintrag, "ts"), "", ZEIT_ZEICHEN);
  zeile += "] ";
  zeile += fuer_textfeld(sicht_wenn_fehlend(feld(eintrag, "text"), "", puffer), LOG_TEXT_ZEICHEN, LOG_TEXT_ZEILEN);
  return zeile;
}

// One line per entry that is an object, for the newest LOG_ZEILEN_HOECHSTENS
// of them (the log is scrolled to its end); other entries are skipped. The
// lines go into m.log_zeilen for the log's filter and, joined, into m.log.
void log_text(const Json* log, SchwarmModell& m) {
  if (!log || !log->is_array()) return;
  auto anfang = log->end();
  for (std::size_t gezaehlt = 0; anfang != log->begin() && gezaehlt < LOG_ZEILEN_HOECHSTENS;) {
    --anfang;
    if (anfang->is_object()) ++gezaehlt;
  }
  m.log_gekuerzt = anfang != log->begin();
  auto stelle = static_cast<std::size_t>(anfang - log->begin());
  for (auto it = anfang; it != log->end(); ++it, ++stelle) {
    if (!it->is_object()) continue;
    if (!m.log_zeilen.empty()) m.log += '\n';
    m.log_zeilen.push_back(log_zeile(*it));
    m.log_stellen.push_back(stelle);
    m.log += m.log_zeilen.back();
  }
}

}  // namespace

SchwarmModell schwarm_modell(const Json& d) {
  static const Json LEER = Json::object();
  SchwarmModell m;
  m.status_text = status_zeile(d);
  const Json* status = feld(d, "status");
  m.status_farbe = (status && status->is_string() && status->get_ref<const Json::string_t&>() == "running") ? SIGNAL
                                                                                                            : DIM;
  std::string puffer;
  m.mission = "MISSION:  " + fuer_label(sicht_wenn_leer(feld(d, "mission"), "", puffer), MISSION_ZEICHEN, MISSION_ZEILEN);

  const Json* strateg = feld(d, "strateg");
  m.strateg = "STRATEG (" + einzeilig_wenn_leer(feld(strateg, "city"), "—", MODELL_ZEICHEN) +
              "):  " + kuerze(sicht_wenn_leer(feld(strateg, "text"), "wartet…", puffer), STRATEG_ZEICHEN);

  // Anything but a non-empty list counts as no makers; an element that is no
  // object reads like an empty maker.
  const Json* macher = feld(d, "macher");
  if (!ist_leer(macher) && macher->is_array()) m.macher_anzahl = macher->size();
  const std::size_t karten = std::clamp<std::size_t>(m.macher_anzahl, 1, MACHER_KARTEN);
  m.karten.reserve(karten);
  for (std::size_t i = 0; i < karten; ++i) {
    m.karten.push_back(karte(i, i < m.macher_anzahl ? (*macher)[i] : LEER));
  }
  if (m.macher_anzahl > karten) m.weitere_macher = "+" + std::to_string(m.macher_anzahl - karten) + " weitere Macher";

  const Json* synthese = feld(d, "synthese");
  const Json* synth_text = feld(synthese, "text");
  if (!ist_leer(synth_text) && synth_text->is_string()) {
    m.urteil = urteil_finden(synth_text->get_ref<const Json::string_t&>());
  }
  const Json* synth_city = feld(synthese, "city");
  m.synth_head = "★ DAS WERK";
  if (!ist_leer(synth_city)) m.synth_head += "  (" + einzeilig_wenn_leer(synth_city, "", MODELL_ZEICHEN) + ")";
  if (m.urteil) m.synth_head += "   —  URTEIL: " + *m.urteil;
  m.werk = text_wenn_leer(synth_text, WARTET_AUF_MACHER);
  m.synth_text = fuer_textfeld(m.werk, WERK_ZEICHEN, WERK_ZEILEN);

  const Json* timing = feld(d, "timing");
  if (!ist_leer(feld(timing, "total_s"))) m.timing = timing_zeile(timing);

  log_text(feld(d, "log"), m);
  return m;
}

std::optional<LogAuswahl> log_durchsuchen(const Json& d, const LogFilter& filter,
                                          const std::function<bool()>& abgeloest) {
  LogAuswahl a;
  const Json* log = feld(d, "log");
  if (!log || !log->is_array()) return a;
  // Newest first, as found, each with its position in the log.
  std::vector<std::pair<std::size_t, std::string>> treffer;
  std::string puffer;
  std::size_t stelle = log->size();
  for (auto it = log->end(); it != log->begin();) {
    --it;
    --stelle;
    if (stelle % 1024 == 0 && abgeloest()) return std::nullopt;
    if (!it->is_object()) continue;
    std::string zeile = log_zeile(*it);
    if (!filter.passt(zeile, puffer)) continue;
    if (treffer.size() < LOG_ZEILEN_HOECHSTENS) {
      treffer.emplace_back(stelle, std::move(zeile));
    } else {
      ++a.weitere;
    }
  }
  for (auto it = treffer.rbegin(); it != treffer.rend(); ++it) log_anhaengen(a, std::move(it->second), it->first);
  return a;
}

}  // namespace tandrel
