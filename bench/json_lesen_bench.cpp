// The JSON reader on three service-like documents of about 4 MB each, beside
// Python's json.loads on the same bytes in the same run: a status document with
// a long log (raw UTF-8, compact), the turns of a long discussion (long texts
// with escapes, in the program's own ASCII form) and a pool of 20,000 models
// (many small objects). Each figure is the median of its repetitions, for the
// reading alone; freeing the tree is left out on both sides. "Zerlegen" is the
// reader's pass without building anything (numbers not converted): what is left
// of json_lesen beyond it is the cost of nlohmann's tree.
//
//   json_lesen_bench [REPETITIONS]   # default 15

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "dokumente.hpp"
#include "json/json_text.hpp"
#include "json/json_zerleger.hpp"

using namespace tandrel;
using Uhr = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t GROESSE = 4u << 20;

// The turns of a discussion: paragraphs with line breaks, quotes and umlauts.
Json gespraech(std::size_t bytes) {
  Json doc = Json::object();
  doc["phase"] = "autobahn";
  Json zuege = Json::array();
  std::size_t groesse = 0;
  for (int i = 0; groesse < bytes; ++i) {
    std::string text;
    for (int absatz = 0; absatz < 8; ++absatz) {
      text += "Absatz " + std::to_string(absatz) + " von Zug " + std::to_string(i) +
              ": \"Überlegung\" zur Größe der Lösung, mit Tabelle\tund Pfad C:\\daten\\\n";
      text += std::string(300, 'a' + static_cast<char>(absatz));
      text += "\n\n";
    }
    Json zug = {{"runde", i / 4},          {"modell", "modell-" + std::to_string(i % 6)},
                {"rolle", "macher"},       {"dauer", 12.25 + i},
                {"text", std::move(text)}, {"fertig", i % 3 != 0}};
    groesse += zug.dump().size() + 2;
    zuege.push_back(std::move(zug));
  }
  doc["zuege"] = std::move(zuege);
  return doc;
}

// The pool: 20,000 models with names, numbers, flags and a few short lists.
Json belegschaft() {
  Json doc = Json::object();
  Json pool = Json::array();
  for (int i = 0; i < 20000; ++i) {
    pool.push_back({{"id", "anbieter-" + std::to_string(i % 37) + "/modell-" + std::to_string(i)},
                    {"name", "Modell Nr. " + std::to_string(i) + " (groß)"},
                    {"anbieter", "anbieter-" + std::to_string(i % 37)},
                    {"kontext", 8192 * (1 + i % 16)},
                    {"preis_ein", 0.000125 * (1 + i % 50)},
                    {"preis_aus", -1.5e-6 * (i % 7)},
                    {"aktiv", i % 5 != 0},
                    {"zuletzt", nullptr},
                    {"staerken", {"code", "text", i % 2 ? "bild" : "ton"}},
                    {"latenz_ms", {120 + i % 300, 80 + i % 40}}});
  }
  doc["pool"] = std::move(pool);
  doc["stand"] = 1700000000;
  return doc;
}

// Takes in what the pass reads and keeps nothing; texts go to one reused string.
class Nullbauer {
 public:
  void null() {}
  void wahr() {}
  void falsch() {}
  bool zahl(const schnell::Zahlform&) { return true; }
  std::string& neuer_text() { return leer(); }
  std::string& neuer_schluessel() { return leer(); }
  void objekt_anfang() {}
  void objekt_ende() {}
  void liste_anfang() {}
  void liste_ende() {}

 private:
  std::string& leer() {
    text_.clear();
    return text_;
  }
  std::string text_;
};

struct NurZerlegt {
  std::optional<bool> wert;
  std::string meldung = "Syntax";
};

NurZerlegt zerlegen(const std::string& bytes) {
  Nullbauer bauer;
  NurZerlegt ergebnis;
  if (schnell::Zerleger<Nullbauer>(bytes, JSON_MAX_WERTE, bauer).lesen()) ergebnis.wert = true;
  return ergebnis;
}

double median(std::vector<double> werte) {
  std::sort(werte.begin(), werte.end());
  return werte[werte.size() / 2];
}

template <class Lesen>
double messen(const std::string& bytes, int wiederholungen, Lesen lesen) {
  std::vector<double> zeiten;
  for (int i = 0; i < wiederholungen; ++i) {
    const auto anfang = Uhr::now();
    auto ergebnis = lesen(bytes);
    zeiten.push_back(std::chrono::duration<double, std::milli>(Uhr::now() - anfang).count());
    if (!ergebnis.wert) {
      std::fprintf(stderr, "nicht gelesen: %s\n", ergebnis.meldung.c_str());
      std::exit(1);
    }
  }
  return median(zeiten);
}

// Python's json.loads on the same files, timed inside Python; one median per file.
std::vector<double> python_messen(const std::vector<fs::path>& dateien, int wiederholungen) {
  std::string befehl =
      "python3 -c 'import json, sys, time, statistics\n"
      "n = int(sys.argv[1])\n"
      "for pfad in sys.argv[2:]:\n"
      "    b = open(pfad, \"rb\").read()\n"
      "    z = []\n"
      "    for _ in range(n):\n"
      "        t = time.perf_counter(); x = json.loads(b); z.append(time.perf_counter() - t); del x\n"
      "    print(statistics.median(z) * 1000)' " +
      std::to_string(wiederholungen);
  for (const auto& datei : dateien) befehl += " '" + datei.string() + "'";
  std::vector<double> ms;
  FILE* rohr = ::popen(befehl.c_str(), "r");
  if (rohr == nullptr) return ms;
  double wert = 0;
  while (std::fscanf(rohr, "%lf", &wert) == 1) ms.push_back(wert);
  ::pclose(rohr);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const int wiederholungen = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const std::vector<std::pair<std::string, std::string>> dokumente = {
      {"Status mit Log (UTF-8)", bench::grosses_dokument(GROESSE, 7).dump()},
      {"Gespräch (ASCII-Form)", json_schreiben(gespraech(GROESSE))},
      {"Pool mit 20000 Modellen", json_schreiben(belegschaft())},
  };
  // The documents as files for Python, in a folder of this run's own.
  std::string muster = (fs::temp_directory_path() / "tandrel-json-bench-XXXXXX").string();
  if (::mkdtemp(muster.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path ordner = muster;
  std::vector<fs::path> dateien;
  for (std::size_t i = 0; i < dokumente.size(); ++i) {
    dateien.push_back(ordner / ("dokument" + std::to_string(i) + ".json"));
    std::ofstream(dateien.back(), std::ios::binary) << dokumente[i].second;
  }
  const std::vector<double> python = python_messen(dateien, wiederholungen);
  fs::remove_all(ordner);

  double summe_lesen = 0;
  double summe_roh = 0;
  double summe_python = 0;
  double summe_zerlegen = 0;
  std::printf("%-26s %8s %11s %11s %11s %11s\n", "Dokument", "MB", "json_lesen", "lesen_roh", "Zerlegen", "Python");
  for (std::size_t i = 0; i < dokumente.size(); ++i) {
    const std::string& bytes = dokumente[i].second;
    const double lesen = messen(bytes, wiederholungen, [](const std::string& b) { return json_lesen_mit_meldung(b); });
    const double roh = messen(bytes, wiederholungen, [](const std::string& b) { return json_lesen_roh(b); });
    const double nur = messen(bytes, wiederholungen, zerlegen);
    const double py = i < python.size() ? python[i] : 0;
    std::printf("%-26s %8.2f %8.2f ms %8.2f ms %8.2f ms %8.2f ms\n", dokumente[i].first.c_str(), bytes.size() / 1e6,
                lesen, roh, nur, py);
    summe_zerlegen += nur;
    summe_lesen += lesen;
    summe_roh += roh;
    summe_python += py;
  }
  if (python.size() != dokumente.size()) std::printf("Python nicht gemessen (python3 fehlt?)\n");
  std::printf("ERGEBNIS json_lesen %.2f %.2f %.2f %.2f\n", summe_lesen, summe_roh, summe_python, summe_zerlegen);
  return 0;
}
