#include "views/schwarm_model.hpp"

#include <algorithm>

#include "app/theme.hpp"
#include "views/dokument.hpp"
#include "views/urteil.hpp"

namespace tandrel {
namespace {

constexpr std::size_t STRATEG_ZEICHEN = 220;

std::string status_zeile(const Json& d) {
  std::string badge;
  const Json* queue = feld(d, "queue_offen");
  if (!ist_leer(queue)) badge = " · " + textform(*queue) + " in Queue";
  return "● " + text_wenn_fehlend(feld(d, "phase"), "?") + " · Lauf " + text_wenn_fehlend(feld(d, "lauf"), "?") +
         badge;
}

// A list of texts joined with single spaces; a single value stands alone.
std::string safety_zeile(const Json* safety) {
  if (ist_leer(safety)) return {};
  std::string texte;
  if (safety->is_array()) {
    bool erste = true;
    for (const Json& eintrag : *safety) {
      if (!erste) texte += ' ';
      erste = false;
      texte += textform(eintrag);
    }
  } else {
    texte = textform(*safety);
  }
  return "⚠ SAFETY: " + texte;
}

KartenModell karte(std::size_t i, const Json& m) {
  KartenModell k;
  k.titel = "MACHER " + std::to_string(i + 1);
  k.farbe = MACHER_FARBEN[i % std::size(MACHER_FARBEN)];
  const Json* provider = feld(m, "provider");
  k.city_zeile = text_wenn_leer(feld(m, "city"), "—") + (ist_leer(provider) ? "" : " @" + textform(*provider)) +
                 "  ·  " + text_wenn_leer(feld(m, "status"), "—");
  k.safety_zeile = safety_zeile(feld(m, "safety"));
  k.text = text_wenn_leer(feld(m, "text"), "");
  return k;
}

std::string timing_zeile(const Json* timing) {
  const auto wert = [&](const char* name) { return text_wenn_fehlend(feld(timing, name), "?"); };
  return "Strateg " + wert("strateg_s") + "s · Macher parallel " + wert("macher_parallel_s") + "s · Synthese " +
         wert("synthese_s") + "s · gesamt " + wert("total_s") + "s";
}

// One line "[{ts}] {text}" per entry that is an object; other entries are skipped.
std::string log_text(const Json* log) {
  std::string text;
  if (!log || !log->is_array()) return text;
  bool erste = true;
  for (const Json& eintrag : *log) {
    if (!eintrag.is_object()) continue;
    if (!erste) text += '\n';
    erste = false;
    text += "[" + text_wenn_fehlend(feld(eintrag, "ts"), "") + "] " + text_wenn_fehlend(feld(eintrag, "text"), "");
  }
  return text;
}

}  // namespace

SchwarmModell schwarm_modell(const Json& d) {
  static const Json LEER = Json::object();
  SchwarmModell m;
  m.status_text = status_zeile(d);
  const Json* status = feld(d, "status");
  m.status_farbe = (status && status->is_string() && status->get_ref<const Json::string_t&>() == "running") ? SIGNAL
                                                                                                            : DIM;
  m.mission = "MISSION:  " + text_wenn_leer(feld(d, "mission"), "");

  const Json* strateg = feld(d, "strateg");
  m.strateg = "STRATEG (" + text_wenn_leer(feld(strateg, "city"), "—") +
              "):  " + kuerze(text_wenn_leer(feld(strateg, "text"), "wartet…"), STRATEG_ZEICHEN);

  // Anything but a non-empty list counts as no makers; an element that is no
  // object reads like an empty maker.
  const Json* macher = feld(d, "macher");
  if (!ist_leer(macher) && macher->is_array()) m.macher_anzahl = macher->size();
  const std::size_t karten = std::max<std::size_t>(1, m.macher_anzahl);
  m.karten.reserve(karten);
  for (std::size_t i = 0; i < karten; ++i) {
    m.karten.push_back(karte(i, i < m.macher_anzahl ? (*macher)[i] : LEER));
  }

  const Json* synthese = feld(d, "synthese");
  const Json* synth_text = feld(synthese, "text");
  if (!ist_leer(synth_text) && synth_text->is_string()) {
    m.urteil = urteil_finden(synth_text->get_ref<const Json::string_t&>());
  }
  const Json* synth_city = feld(synthese, "city");
  m.synth_head = "★ DAS WERK";
  if (!ist_leer(synth_city)) m.synth_head += "  (" + textform(*synth_city) + ")";
  if (m.urteil) m.synth_head += "   —  URTEIL: " + *m.urteil;
  m.synth_text = text_wenn_leer(synth_text, WARTET_AUF_MACHER);

  const Json* timing = feld(d, "timing");
  if (!ist_leer(feld(timing, "total_s"))) m.timing = timing_zeile(timing);

  m.log = log_text(feld(d, "log"));
  return m;
}

}  // namespace tandrel
