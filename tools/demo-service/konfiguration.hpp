#pragma once
// How one demo service runs: what the command line sets, plus a few settings
// that only the tests change (their own clock, a fixed seed, short waits).

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "gross_dokumente.hpp"

namespace tandrel::demo {

inline constexpr std::size_t POOL_STANDARD = 40;

struct Konfiguration {
  std::filesystem::path daten;
  int port = 0;  // 0: a free one
  std::string token;
  std::size_t pool = POOL_STANDARD;
  bool neue_version = false;
  // Announces a digest that is not the download's, so a console must refuse the update.
  bool falsche_pruefsumme = false;
  std::optional<std::filesystem::path> exe_datei;
  // Large documents instead of the swarm's on the three polled paths, for the benchmarks.
  GrossModus gross = GrossModus::aus;

  // Faults, each for the exact request path.
  std::chrono::milliseconds langsam{0};
  std::map<std::string, int> status;
  std::set<std::string> stockt;
  std::set<std::string> kaputtes_utf8;
  std::set<std::string> abbruch;

  // The swarm moves by the wall clock on a thread of its own; tests turn that off
  // and move it with Schwarm::vorruecken.
  bool eigener_takt = true;
  std::optional<unsigned> saat;  // nothing: a random seed
  std::chrono::milliseconds chat_min{500};
  std::chrono::milliseconds chat_max{1500};
  std::chrono::milliseconds stock_dauer{60000};
};

}  // namespace tandrel::demo
