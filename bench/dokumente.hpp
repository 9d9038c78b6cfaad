/*
 * Builds JSON trees in memory from nothing but the arguments, so equal arguments give equal
 * documents and runs can be compared. The three builders are independent and share no state. Size
 * targets steer the length of the generated text, while the variant number changes selected values
 * and leaves the shape alone.
 */
#pragma once
// Large, realistic status documents for the benchmarks.

#include <string>

#include "json/json_text.hpp"

namespace tandrel::bench {

// A document of about `bytes` bytes: a log of entries with texts, numbers and umlauts.
inline Json grosses_dokument(std::size_t bytes, int variante) {
  Json doc = Json::object();
  doc["phase"] = "synthese";
  // The variant changes only this number; the log below is identical for every variant.
  doc["lauf"] = variante;
  Json macher = Json::array();
  for (int i = 0; i < 6; ++i) macher.push_back({{"model", "modell-" + std::to_string(i)}, {"status", "läuft"}});
  doc["macher"] = macher;
  Json log = Json::array();
  std::size_t groesse = 0;
  for (int i = 0; groesse < bytes; ++i) {
    Json eintrag = {{"zeit", 1700000000.5 + i},
                    {"stufe", "macher"},
                    {"text", "Zwischenergebnis Nr. " + std::to_string(i) + " — Prüfung läuft, 🙂 " +
                                 std::string(60, 'x')}};
    // Measured before the move, which empties the entry. The 2 allows for separators, and the
    // fields outside the log are not counted, so the size is approximate; bytes = 0 leaves the log
    // empty.
    groesse += eintrag.dump().size() + 2;
    log.push_back(std::move(eintrag));
  }
  doc["log"] = std::move(log);
  return doc;
}

// A pipeline of about `bytes` bytes in `turns` turns of long texts.
inline Json grosse_autobahn(std::size_t bytes, std::size_t turns, int variante) {
  const char* stufen[] = {"mission", "architekt", "planer", "coder", "kalkulator", "synthese"};
  // turns must be at least 1. The division rounds down: 1000 bytes in 3 turns aim at 333 each.
  const std::size_t je_turn = bytes / turns;
  Json liste = Json::array();
  for (std::size_t i = 0; i < turns; ++i) {
    // Whole sentences are appended until the target is reached, so a text may overshoot but never
    // ends inside a UTF-8 character. The variant shifts the numbering: turn 0 of variant 1 reads
    // like turn 1 of variant 0.
    std::string text = "  Schritt " + std::to_string(i + variante) + ": ";
    while (text.size() < je_turn) text += "Der Coder ändert die Lösung und prüft sie erneut. ";
    liste.push_back({{"stage", stufen[i % 6]},
                     {"city", "modell-" + std::to_string(i % 40)},
                     {"ts", "2026-12-15 09:13:31"},
                     {"text", std::move(text)}});
  }
  return {{"lauf", variante},
          {"updated", "2026-12-15T09:13:31"},
          {"working", "CODER"},
          {"aufgabe", "Große Pipeline " + std::to_string(variante)},
          {"turns", std::move(liste)}};
}

// A pool of `anzahl` models whose latencies move with the variant.
inline Json grosser_pool(int anzahl, int variante) {
  const char* kategorien[] = {"reasoning", "general", "code"};
  const char* anbieter[] = {"groq", "nvidia", "google", "mistral", "openrouter"};
  Json modelle = Json::array();
  for (int i = 0; i < anzahl; ++i) {
    // The running number keeps ids unique, and they stay the same across variants. Latencies wrap
    // within 0 to 3.99: model 60 gets 420 % 400 = 20, so 0.20, and 0.23 in variant 1.
    modelle.push_back(
        {{"id", std::string(anbieter[i % 5]) + "/familie-" + std::to_string(i % 17) + "/modell-" + std::to_string(i)},
         {"kategorie", kategorien[i % 3]},
         {"live", i % 13 != 12},
         {"latenz_s", 0.01 * ((i * 7 + variante * 3) % 400)},
         {"provider", anbieter[i % 5]}});
  }
  return {{"live", anzahl},
          {"nach_kategorie", {{"reasoning", anzahl / 3}, {"general", anzahl / 3}, {"code", anzahl / 3}}},
          {"nach_provider", {{"groq", anzahl / 5}, {"nvidia", anzahl / 5}, {"google", anzahl / 5}}},
          {"belegschaft", std::move(modelle)}};
}

}  // namespace tandrel::bench
