#pragma once
// Large, realistic status documents for the benchmarks.

#include <string>

#include "json/json_text.hpp"

namespace tandrel::bench {

// A document of about `bytes` bytes: a log of entries with texts, numbers and umlauts.
inline Json grosses_dokument(std::size_t bytes, int variante) {
  Json doc = Json::object();
  doc["phase"] = "synthese";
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
    groesse += eintrag.dump().size() + 2;
    log.push_back(std::move(eintrag));
  }
  doc["log"] = std::move(log);
  return doc;
}

}  // namespace tandrel::bench
