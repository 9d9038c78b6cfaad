#include "gross_dokumente.hpp"

#include <cstdio>
#include <stdexcept>

#include "json/json_text.hpp"

namespace tandrel::demo {
namespace {

constexpr const char* MARKE = "@@ZAEHLER@@";
constexpr std::size_t MACHER = 6;
constexpr std::size_t MACHER_SAETZE = 1200;  // about 150 KB per maker
constexpr std::size_t LOG_GROSS = 38000;     // about 3.2 MB of log
constexpr std::size_t TURNS = 1000;
constexpr std::size_t TURN_SAETZE = 25;  // about 4 KB per turn
constexpr int LAUF = 42;
const std::string MISSION = "Prüfe die Übergabe der Lagerdaten an die Außenstellen und schätze den Aufwand";

std::string satz(std::size_t i) {
  return "Abschnitt " + std::to_string(i) +
         ": Die Prüfung der Schnittstelle ergab drei offene Punkte; Größe, Übergänge und „Fristen“ sind geklärt. ";
}

std::string saetze(std::size_t anzahl, std::size_t versatz) {
  std::string text;
  for (std::size_t i = 0; i < anzahl; ++i) text += satz(versatz + i);
  return text;
}

// Version 1 of each document is version 0 moved on a little, as the next pass of a live run would find it.
Json status_version(int version) {
  Json macher = Json::array();
  for (std::size_t i = 0; i < MACHER; ++i) {
    macher.push_back({{"city", "modell-" + std::to_string(i)},
                      {"provider", "groq"},
                      {"status", "arbeitet"},
                      {"safety", Json::array()},
                      {"text", saetze(MACHER_SAETZE + static_cast<std::size_t>(version), i * 10000)}});
  }
  Json log = Json::array();
  const std::size_t eintraege = LOG_GROSS + static_cast<std::size_t>(version) * 40;
  for (std::size_t i = 0; i + 1 < eintraege; ++i) {
    log.push_back({{"ts", "12:00:00"}, {"text", "Zwischenergebnis Nr. " + std::to_string(i) + " — Prüfung läuft"}});
  }
  log.push_back({{"ts", "12:00:01"}, {"text", std::string("Durchgang ") + MARKE}});
  return Json{{"phase", "macher"},
              {"lauf", LAUF},
              {"queue_offen", 3},
              {"status", "running"},
              {"mission", MISSION},
              {"strateg", {{"city", "modell-strateg"}, {"text", saetze(20, 0)}}},
              {"macher", std::move(macher)},
              {"synthese", {{"city", "modell-synthese"}, {"text", ""}}},
              {"timing", {{"strateg_s", 4.1}}},
              {"log", std::move(log)}};
}

Json autobahn_version(int version) {
  Json turns = Json::array();
  turns.push_back({{"stage", "MISSION"}, {"city", "Vorrat"}, {"ts", "12:00:00"}, {"text", MISSION}});
  for (std::size_t i = 1; i < TURNS; ++i) {
    // The newest turns grow from one version to the next.
    const std::size_t mehr = (version == 1 && i + 10 >= TURNS) ? 3 : 0;
    turns.push_back({{"stage", i % 2 ? "CODER" : "PLANER"},
                     {"city", "modell-" + std::to_string(i % MACHER)},
                     {"ts", "12:00:00"},
                     {"text", saetze(TURN_SAETZE + mehr, i * 100)}});
  }
  return Json{{"lauf", LAUF},
              {"updated", "2026-01-01 12:00:00"},
              {"working", std::string("Durchgang ") + MARKE + ": 6 von 6 Machern arbeiten"},
              {"status", "läuft"},
              {"aufgabe", MISSION},
              {"turns", std::move(turns)}};
}

void schneiden(const std::string& text, const std::string& marke, std::string& vorne, std::string& hinten) {
  const std::size_t stelle = text.find(marke);
  if (stelle == std::string::npos) throw std::logic_error("Marke fehlt im großen Dokument");
  vorne = text.substr(0, stelle);
  hinten = text.substr(stelle + marke.size());
}

// The pool document with the first model's latency as the place of the counter.
void pool_schneiden(const std::string& text, std::string& vorne, std::string& hinten) {
  const std::string name = "\"latenz_s\":";
  const std::size_t anfang = text.find(name);
  const std::size_t ende = anfang == std::string::npos ? anfang : text.find_first_of(",}", anfang);
  if (ende == std::string::npos) throw std::logic_error("latenz_s fehlt im Pool-Dokument");
  vorne = text.substr(0, anfang + name.size());
  hinten = text.substr(ende);
}

}  // namespace

GrosseDokumente::GrosseDokumente(bool wechselnd, std::size_t pool_groesse, unsigned saat) : wechselnd_(wechselnd) {
  Zufall zufall(saat);
  Pool pool(pool_groesse, zufall);
  for (int v = 0; v < 2; ++v) {
    schneiden(json_schreiben(status_version(v)), MARKE, status_.vorne[v], status_.hinten[v]);
    schneiden(json_schreiben(autobahn_version(v)), MARKE, autobahn_.vorne[v], autobahn_.hinten[v]);
    pool_schneiden(pool.dokument_text(), belegschaft_.vorne[v], belegschaft_.hinten[v]);
    pool.latenzen_driften(zufall);
    pool.live_wechseln(zufall, {});
  }
}

std::string GrosseDokumente::fuellen(Vorlage& v, bool als_zahl) {
  const std::uint64_t n = wechselnd_ ? v.anfragen.fetch_add(1) : 0;
  const std::size_t version = n % 2;
  std::string zaehler;
  if (als_zahl) {
    // A latency as the pool shows it: tenths from 0.2 to 9.1.
    char puffer[16];
    std::snprintf(puffer, sizeof puffer, "%.1f", 0.2 + static_cast<double>(n % 90) / 10.0);
    zaehler = puffer;
  } else {
    zaehler = std::to_string(n);
  }
  std::string text;
  text.reserve(v.vorne[version].size() + zaehler.size() + v.hinten[version].size());
  text += v.vorne[version];
  text += zaehler;
  text += v.hinten[version];
  return text;
}

std::optional<std::string> GrosseDokumente::antwort(const std::string& pfad) {
  if (pfad == "/status") return fuellen(status_, false);
  if (pfad == "/autobahn") return fuellen(autobahn_, false);
  if (pfad == "/belegschaft") return fuellen(belegschaft_, true);
  return std::nullopt;
}

}  // namespace tandrel::demo
