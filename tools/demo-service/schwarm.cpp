#include "schwarm.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "text/utf8.hpp"
#include "texte.hpp"

namespace tandrel::demo {
namespace {

// Seconds of simulated time.
constexpr double DRIFT_TAKT = 3.0;
constexpr double WECHSEL_TAKT = 10.0;

constexpr std::size_t MISSION_IM_LOG = 60;
constexpr std::size_t AUFTRAG_IM_LOG = 50;

// "7,3": seconds for the log, with the German decimal comma.
std::string zehntel_text(double wert) {
  char puffer[32];
  std::snprintf(puffer, sizeof puffer, "%.1f", wert);
  std::string text = puffer;
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

double zeit_zwischen(Zufall& zufall, double von, double bis) {
  return auf_zehntel(std::uniform_real_distribution<double>(von, bis)(zufall));
}

// One log entry is one line; long texts end with an ellipsis, so the cut shows.
std::string fuer_log(std::string text, std::size_t zeichen) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
  return zeichenzahl(text) > zeichen ? kuerze(text, zeichen) + "…" : text;
}

const char* phasen_name(Phase p) {
  switch (p) {
    case Phase::strateg:
      return "strateg";
    case Phase::macher:
      return "macher";
    case Phase::synthese:
      return "synthese";
    case Phase::pause:
      return "pause";
  }
  return "?";
}

}  // namespace

Schwarm::Schwarm(std::size_t pool_groesse, unsigned saat)
    : zufall_(saat), pool_(pool_groesse, zufall_), beginn_(std::chrono::system_clock::now()) {
  naechste_drift_ = DRIFT_TAKT;
  naechster_wechsel_ = WECHSEL_TAKT;
  // The built-in missions are taken in turn, from a place of chance.
  naechste_mission_ = zufall_();
  neuer_lauf();
}

void Schwarm::vorruecken(std::chrono::milliseconds dauer) {
  std::lock_guard<std::mutex> sperre(mutex_);
  const double ziel = jetzt_ + static_cast<double>(std::max<std::int64_t>(0, dauer.count())) / 1000.0;
  for (double t = naechstes_ereignis(); t <= ziel; t = naechstes_ereignis()) {
    jetzt_ = std::max(jetzt_, t);
    if (naechste_drift_ <= jetzt_) {
      pool_.latenzen_driften(zufall_);
      naechste_drift_ += DRIFT_TAKT;
    }
    if (naechster_wechsel_ <= jetzt_) {
      const std::string zeile = pool_.live_wechseln(zufall_, belegte_modelle());
      if (!zeile.empty()) log(zeile);
      naechster_wechsel_ += WECHSEL_TAKT;
    }
    if (phase_ == Phase::macher) {
      for (std::size_t i = 0; i < lauf_.macher.size(); ++i) {
        Macher& m = lauf_.macher[i];
        if (m.fertig_gemeldet || lauf_.macher_start + m.dauer > jetzt_) continue;
        m.fertig_gemeldet = true;
        log("Macher " + std::to_string(i + 1) + " (" + pool_.modelle()[m.modell].name + ") fertig nach " +
            zehntel_text(m.dauer) + " s");
      }
    }
    if (phase_ende_ <= jetzt_) phase_beenden();
  }
  jetzt_ = ziel;
}

double Schwarm::naechstes_ereignis() const {
  double t = std::min({phase_ende_, naechste_drift_, naechster_wechsel_});
  if (phase_ == Phase::macher) {
    for (const Macher& m : lauf_.macher) {
      if (!m.fertig_gemeldet) t = std::min(t, lauf_.macher_start + m.dauer);
    }
  }
  return t;
}

void Schwarm::neuer_lauf() {
  Lauf l;
  l.nummer = lauf_.nummer + 1;
  if (!queue_.empty()) {
    l.mission = std::move(queue_.front());
    queue_.pop_front();
    l.aus_auftrag = true;
  } else {
    l.mission = eingebaute_mission(naechste_mission_++);
  }
  l.start = jetzt_;

  std::vector<std::size_t> belegt;
  l.strateg_modell = pool_.waehlen(zufall_, "reasoning", belegt);
  belegt.push_back(l.strateg_modell);
  const std::size_t anzahl = std::uniform_int_distribution<std::size_t>(3, 6)(zufall_);
  const std::size_t versatz = std::uniform_int_distribution<std::size_t>(0, std::size(MACHER_ROLLEN) - 1)(zufall_);
  std::vector<std::string> rollen;
  for (std::size_t i = 0; i < anzahl; ++i) {
    Macher m;
    m.rolle = MACHER_ROLLEN[(versatz + i) % std::size(MACHER_ROLLEN)];
    m.modell = pool_.waehlen(zufall_, rollen_kategorie(m.rolle), belegt);
    belegt.push_back(m.modell);
    m.text = Wachstext(macher_text(m.rolle, zufall_));
    m.dauer = zeit_zwischen(zufall_, 5.0, 10.0);
    m.safety = safety_befunde(zufall_);
    l.macher_dauer = std::max(l.macher_dauer, m.dauer);
    rollen.push_back(m.rolle);
    l.macher.push_back(std::move(m));
  }
  l.synthese_modell = pool_.waehlen(zufall_, "reasoning", belegt);
  l.go = std::bernoulli_distribution(0.7)(zufall_);
  l.strateg_text = Wachstext(strateg_text(l.mission, rollen));
  l.strateg_dauer = zeit_zwischen(zufall_, 3.0, 5.0);
  l.synthese_text = Wachstext(synthese_text(l.mission, l.go));
  l.synthese_dauer = zeit_zwischen(zufall_, 3.5, 5.0);

  lauf_ = std::move(l);
  phase_ = Phase::strateg;
  phase_ende_ = jetzt_ + lauf_.strateg_dauer;
  log("◆ Lauf " + std::to_string(lauf_.nummer) + " gestartet: " + fuer_log(lauf_.mission, MISSION_IM_LOG));
  log("Strateg " + pool_.modelle()[lauf_.strateg_modell].name + " plant");
}

void Schwarm::phase_beenden() {
  switch (phase_) {
    case Phase::strateg:
      phase_ = Phase::macher;
      lauf_.macher_start = jetzt_;
      phase_ende_ = jetzt_ + lauf_.macher_dauer;
      log(std::to_string(lauf_.macher.size()) + " Macher arbeiten parallel");
      return;
    case Phase::macher:
      phase_ = Phase::synthese;
      lauf_.synthese_start = jetzt_;
      phase_ende_ = jetzt_ + lauf_.synthese_dauer;
      log("Synthese durch " + pool_.modelle()[lauf_.synthese_modell].name);
      return;
    case Phase::synthese:
      phase_ = Phase::pause;
      lauf_.ende = jetzt_;
      phase_ende_ = jetzt_ + zeit_zwischen(zufall_, 4.0, 6.0);
      log(lauf_.go ? "URTEIL: GO – Lauf " + std::to_string(lauf_.nummer) + " abgeschlossen"
                   : "URTEIL: NACHBESSERN – Lauf " + std::to_string(lauf_.nummer) + " braucht eine zweite Runde");
      return;
    case Phase::pause:
      neuer_lauf();
      return;
  }
}

void Schwarm::log(const std::string& text) {
  log_.push_back(Json{{"ts", uhrzeit(jetzt_, "%H:%M:%S")}, {"text", text}});
  while (log_.size() > LOG_EINTRAEGE) log_.pop_front();
}

std::vector<std::size_t> Schwarm::belegte_modelle() const {
  std::vector<std::size_t> belegt = {lauf_.strateg_modell, lauf_.synthese_modell};
  for (const Macher& m : lauf_.macher) belegt.push_back(m.modell);
  return belegt;
}

std::string Schwarm::uhrzeit(double t, const char* format) const {
  const auto zeitpunkt = beginn_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                       std::chrono::duration<double>(t));
  const std::time_t sekunden = std::chrono::system_clock::to_time_t(zeitpunkt);
  std::tm teile{};
  localtime_r(&sekunden, &teile);
  char puffer[32];
  const std::size_t laenge = std::strftime(puffer, sizeof puffer, format, &teile);
  return std::string(puffer, laenge);
}

double Schwarm::anteil(double start, double dauer) const { return dauer > 0 ? (jetzt_ - start) / dauer : 1.0; }

Json Schwarm::status_dokument() const {
  std::lock_guard<std::mutex> sperre(mutex_);
  const auto& modelle = pool_.modelle();
  const bool strateg_laeuft = phase_ == Phase::strateg;

  Json macher = Json::array();
  for (const Macher& m : lauf_.macher) {
    const double a = strateg_laeuft ? 0.0 : anteil(lauf_.macher_start, m.dauer);
    const bool fertig = a >= 1.0;
    macher.push_back({{"city", modelle[m.modell].name},
                      {"provider", modelle[m.modell].provider},
                      {"status", strateg_laeuft ? "wartet" : fertig ? "fertig" : "arbeitet"},
                      {"safety", fertig ? m.safety : std::vector<std::string>{}},
                      {"text", m.text.bis(a)}});
  }

  std::string synthese;
  if (phase_ == Phase::synthese) synthese = lauf_.synthese_text.bis(anteil(lauf_.synthese_start, lauf_.synthese_dauer));
  if (phase_ == Phase::pause) synthese = lauf_.synthese_text.voll();

  // Each time is given once its stage is over.
  Json timing = Json::object();
  if (!strateg_laeuft) timing["strateg_s"] = lauf_.strateg_dauer;
  if (phase_ == Phase::synthese || phase_ == Phase::pause) timing["macher_parallel_s"] = lauf_.macher_dauer;
  if (phase_ == Phase::pause) {
    timing["synthese_s"] = lauf_.synthese_dauer;
    timing["total_s"] = auf_zehntel(lauf_.strateg_dauer + lauf_.macher_dauer + lauf_.synthese_dauer);
  }

  Json eintraege = Json::array();
  for (const Json& eintrag : log_) eintraege.push_back(eintrag);

  return Json{
      {"phase", phasen_name(phase_)},
      {"lauf", lauf_.nummer},
      {"queue_offen", queue_.size()},
      {"status", phase_ == Phase::pause ? "wartet" : "running"},
      {"mission", lauf_.mission},
      {"strateg",
       {{"city", modelle[lauf_.strateg_modell].name},
        {"text", lauf_.strateg_text.bis(strateg_laeuft ? anteil(lauf_.start, lauf_.strateg_dauer) : 1.0)}}},
      {"macher", std::move(macher)},
      {"synthese", {{"city", modelle[lauf_.synthese_modell].name}, {"text", synthese}}},
      {"timing", std::move(timing)},
      {"log", std::move(eintraege)},
  };
}

Json Schwarm::autobahn_dokument() const {
  std::lock_guard<std::mutex> sperre(mutex_);
  const auto& modelle = pool_.modelle();
  const auto turn = [&](const char* stage, const std::string& city, double ts, const std::string& text) {
    return Json{{"stage", stage}, {"city", city}, {"ts", uhrzeit(ts, "%H:%M:%S")}, {"text", text}};
  };

  Json turns = Json::array();
  turns.push_back(turn("MISSION", lauf_.aus_auftrag ? "Queue" : "Vorrat", lauf_.start, lauf_.mission));
  const bool strateg_laeuft = phase_ == Phase::strateg;
  turns.push_back(turn("ARCHITEKT", modelle[lauf_.strateg_modell].name, lauf_.start,
                       lauf_.strateg_text.bis(strateg_laeuft ? anteil(lauf_.start, lauf_.strateg_dauer) : 1.0)));
  std::size_t arbeiten = 0;
  if (!strateg_laeuft) {
    for (const Macher& m : lauf_.macher) {
      const double a = anteil(lauf_.macher_start, m.dauer);
      if (a < 1.0) ++arbeiten;
      turns.push_back(turn(m.rolle.c_str(), modelle[m.modell].name, lauf_.macher_start, m.text.bis(a)));
    }
  }
  if (phase_ == Phase::synthese || phase_ == Phase::pause) {
    turns.push_back(turn("SYNTHESE", modelle[lauf_.synthese_modell].name, lauf_.synthese_start,
                         lauf_.synthese_text.bis(anteil(lauf_.synthese_start, lauf_.synthese_dauer))));
  }

  std::string working;
  if (phase_ == Phase::strateg) working = "Strateg plant den Lauf";
  if (phase_ == Phase::macher) {
    working = std::to_string(arbeiten) + " von " + std::to_string(lauf_.macher.size()) + " Machern arbeiten";
  }
  if (phase_ == Phase::synthese) working = "Synthese schreibt DAS WERK";

  return Json{
      {"lauf", lauf_.nummer},
      {"updated", uhrzeit(phase_ == Phase::pause ? lauf_.ende : jetzt_, "%Y-%m-%d %H:%M:%S")},
      {"working", working},
      {"status", phase_ == Phase::pause ? "Pause bis Lauf " + std::to_string(lauf_.nummer + 1) : "läuft"},
      {"aufgabe", lauf_.mission},
      {"turns", std::move(turns)},
  };
}

std::string Schwarm::belegschaft_text() const {
  std::lock_guard<std::mutex> sperre(mutex_);
  if (cache_stand_ != pool_.stand()) {
    cache_text_ = pool_.dokument_text();
    cache_stand_ = pool_.stand();
  }
  return cache_text_;
}

std::size_t Schwarm::auftrag_einreihen(const std::string& text) {
  std::lock_guard<std::mutex> sperre(mutex_);
  queue_.push_back(text);
  log("Auftrag in der Queue (Platz " + std::to_string(queue_.size()) + "): " + fuer_log(text, AUFTRAG_IM_LOG));
  return queue_.size();
}

ChatAntwort Schwarm::chat(const std::string& frage) {
  std::lock_guard<std::mutex> sperre(mutex_);
  const Modell& m = pool_.modelle()[pool_.waehlen(zufall_, "general", {})];
  return {chat_antwort(frage, zufall_), m.provider, m.name};
}

void Schwarm::melden(const std::string& text) {
  std::lock_guard<std::mutex> sperre(mutex_);
  log(text);
}

Phase Schwarm::phase() const {
  std::lock_guard<std::mutex> sperre(mutex_);
  return phase_;
}

}  // namespace tandrel::demo
