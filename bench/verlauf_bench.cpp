// The run history: what recording costs the UI thread and the writer, and how
// fast the VERLAUF tab's list and search answer over 20,000 runs of realistic
// size (mission ~200 characters, strategist ~1500, four makers of ~3000 each,
// synthesis ~2000, a status document of ~20 KB); and what a live run of
// 4.5 MB status documents, a new one at every pass, costs the writer and
// leaves on disk.
//
//   verlauf_bench [RUNS [PASSES]]   # default 20000 runs, 60 passes

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dokumente.hpp"
#include "history/verlauf_schreiber.hpp"
#include "history/verlauf_speicher.hpp"
#include "history/verlauf_takt.hpp"
#include "views/verlauf_aufnahme.hpp"

using namespace tandrel;
using Uhr = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

double ms_seit(Uhr::time_point anfang) { return std::chrono::duration<double, std::milli>(Uhr::now() - anfang).count(); }

struct Verteilung {
  double median = 0;
  double p90 = 0;
  double hoechstens = 0;
};

Verteilung verteilung(std::vector<double> werte) {
  std::sort(werte.begin(), werte.end());
  Verteilung v;
  if (werte.empty()) return v;
  v.median = werte[werte.size() / 2];
  v.p90 = werte[werte.size() * 9 / 10];
  v.hoechstens = werte.back();
  return v;
}

// German-looking words from syllables; a few are common, most are rare, as in
// real texts, so that a search meets both long and short lists of matches.
class Woerter {
 public:
  Woerter() : zufall_(4711) {
    const char* silben[] = {"ber", "schl", "ung", "keit", "ver", "ge", "stra", "ße", "brü", "cke", "tra", "fä",
                            "hig", "prü", "fen", "an", "lage", "mo", "dell", "wer", "tung", "über", "sicht", "zu",
                            "kunft", "ent", "wurf", "bau", "plan", "ös", "ter", "reich", "lö", "sung", "mit", "tel"};
    std::uniform_int_distribution<int> anzahl(1, 4);
    std::uniform_int_distribution<std::size_t> silbe(0, std::size(silben) - 1);
    for (int i = 0; i < 6000; ++i) {
      std::string wort;
      for (int k = anzahl(zufall_); k > 0; --k) wort += silben[silbe(zufall_)];
      if (i % 7 == 0) wort[0] = static_cast<char>(wort[0] - 32 * (wort[0] >= 'a' && wort[0] <= 'z'));
      liste_.push_back(std::move(wort));
    }
  }

  // The i-th word; the lower i, the more often it occurs.
  const std::string& wort(std::size_t i) const { return liste_[i % liste_.size()]; }

  std::string text(std::size_t zeichen) {
    std::string t;
    std::uniform_real_distribution<double> gleich(0.0, 1.0);
    while (t.size() < zeichen) {
      const double u = gleich(zufall_);
      t += liste_[static_cast<std::size_t>(u * u * u * static_cast<double>(liste_.size()))];
      t += (t.size() % 97 < 3) ? ". " : " ";
    }
    return t;
  }

 private:
  std::mt19937 zufall_;
  std::vector<std::string> liste_;
};

VerlaufLauf lauf_erzeugen(Woerter& woerter, int nummer, int stand) {
  VerlaufLauf lauf;
  lauf.dienst = "https://schwarm.example";
  lauf.lauf = std::to_string(nummer);
  lauf.signatur = std::to_string(nummer) + "/" + std::to_string(stand);
  lauf.zeit = 1'700'000'000 + nummer * 60 + stand;
  lauf.mission = woerter.text(200);
  lauf.strateg = woerter.text(1500);
  for (int m = 0; m < 4; ++m) lauf.macher_texte += woerter.text(3000) + "\n";
  lauf.synthese = woerter.text(2000);
  lauf.urteil = nummer % 3 ? "GO" : "NACHBESSERN";
  lauf.dauer_s = 42.5;
  lauf.macher = 4;
  lauf.dokument = "{\"lauf\":" + lauf.lauf + ",\"log\":[";
  while (lauf.dokument.size() < 20'000) {
    lauf.dokument += '"';
    lauf.dokument += woerter.text(120);
    lauf.dokument += "\",";
  }
  lauf.dokument += "\"ende\"]}";
  return lauf;
}

std::unique_ptr<VerlaufSpeicher> oeffnen(const fs::path& datei) {
  VerlaufOeffnung o = VerlaufSpeicher::oeffnen(datei);
  if (!o.speicher) {
    std::fprintf(stderr, "Verlauf lässt sich nicht öffnen: %s\n", o.fehler.c_str());
    std::exit(1);
  }
  return std::move(o.speicher);
}

double mib(const fs::path& datei) {
  std::error_code fehler;
  const auto bytes = fs::file_size(datei, fehler);
  return fehler ? 0.0 : static_cast<double>(bytes) / 1048576;
}

struct LiveErgebnis {
  double ms_je_durchgang = 0;
  int geschrieben = 0;
  double db_mib = 0;
  double wal_mib = 0;
};

// One live run of `durchgaenge` passes, 2.5 s apart on a clock of its own,
// each with a new 4.5 MB state, then its verdict: paced as the console paces
// it (getaktet), or every state written as it came before. The writer's time
// is what each pass keeps it busy; the sizes are taken with the writer still
// open, as during a session.
LiveErgebnis live_lauf(const fs::path& datei, int durchgaenge, bool getaktet) {
  Json basis = bench::grosses_dokument(4'500'000, 7);
  basis["status"] = "running";
  basis["mission"] = "Plane ein Straßenfest für das ganze Viertel";
  basis["synthese"] = {{"city", "kimi"}, {"text", ""}};
  std::atomic<int> geschrieben{0};
  LiveErgebnis e;
  VerlaufSchreiber schreiber(datei, {{}, [&] { ++geschrieben; }});
  // The interval's timers, due at a time of the pass clock.
  std::vector<std::pair<double, std::function<void()>>> wecker;
  double jetzt_s = 0;
  VerlaufTakt takt(schreiber, [&](std::chrono::milliseconds dauer, std::function<void()> fn) {
    wecker.emplace_back(jetzt_s + static_cast<double>(dauer.count()) / 1000, std::move(fn));
  });
  double ms = 0;
  for (int d = 0; d <= durchgaenge; ++d) {
    jetzt_s = 2.5 * d;
    // The copy is the poller's new document, not the writer's work.
    auto dokument = std::make_shared<Json>(basis);
    (*dokument)["timing"] = {{"total_s", 2.5 * d}};
    if (d == durchgaenge) (*dokument)["synthese"]["text"] = "Fertig.\nURTEIL: GO";
    const std::string signatur = "s" + std::to_string(d);
    const auto t = Uhr::now();
    for (std::size_t i = 0; i < wecker.size(); ++i) {
      if (wecker[i].first > jetzt_s || !wecker[i].second) continue;
      auto fn = std::move(wecker[i].second);
      wecker[i].second = nullptr;
      fn();
    }
    auto bauen = [dokument, signatur] {
      return verlauf_lauf(*dokument, "https://schwarm.example", signatur, 1'700'000'000);
    };
    const std::string entscheidung = d == durchgaenge ? "running\nGO" : "running\n";
    if (getaktet) {
      takt.melden("https://schwarm.example", "z:7", entscheidung, std::move(bauen));
    } else {
      schreiber.aufnehmen("https://schwarm.example", "z:7", std::move(bauen));
    }
    schreiber.abwarten();
    ms += ms_seit(t);
  }
  e.ms_je_durchgang = ms / (durchgaenge + 1);
  e.geschrieben = geschrieben.load();
  e.db_mib = mib(datei);
  e.wal_mib = mib(datei.string() + "-wal");
  return e;
}

}  // namespace

int main(int argc, char** argv) {
  const int laeufe = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20'000;
  const int durchgaenge = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
  char vorlage[] = "/tmp/tandrel-verlauf-bench-XXXXXX";
  if (!::mkdtemp(vorlage)) return 1;
  const fs::path ordner = vorlage;
  Woerter woerter;

  for (const bool getaktet : {true, false}) {
    const LiveErgebnis l = live_lauf(ordner / (getaktet ? "live" : "jeder") / "verlauf.sqlite3", durchgaenge, getaktet);
    std::printf(
        "Laufender Lauf, %d Durchgänge mit 4,5-MB-Dokumenten, %s: Schreiber %.1f ms je Durchgang, %d Stände"
        " geschrieben, Datenbank %.1f MiB, WAL %.1f MiB\n",
        durchgaenge, getaktet ? "wie die Konsole taktet" : "jeder Stand geschrieben", l.ms_je_durchgang, l.geschrieben,
        l.db_mib, l.wal_mib);
    std::printf("ERGEBNIS %s %.1f %d %.1f %.1f\n", getaktet ? "verlauf_live" : "verlauf_live_jeder", l.ms_je_durchgang,
                l.geschrieben, l.db_mib, l.wal_mib);
    std::fflush(stdout);
  }

  // (a) The caller's side of recording: aufnehmen with the writer busy, and
  // the writer's cost per stored update, in a history of its own.
  {
    std::atomic<int> geschrieben{0};
    std::vector<double> aufnehmen_ms;
    std::vector<VerlaufLauf> vorrat;
    for (int i = 0; i < 200; ++i) vorrat.push_back(lauf_erzeugen(woerter, i, 0));
    const auto anfang = Uhr::now();
    {
      VerlaufSchreiber schreiber(ordner / "a" / "verlauf.sqlite3", {{}, [&] { ++geschrieben; }});
      // Rounds of 50 states, some of runs still waiting: no state is dropped
      // by the queue bound, so every one is written or replaced.
      for (int runde = 0; runde < 40; ++runde) {
        for (int k = 0; k < 50; ++k) {
          VerlaufLauf lauf = vorrat[static_cast<std::size_t>((runde * 50 + k) % 200)];
          lauf.signatur += '/';
          lauf.signatur += std::to_string(runde);
          lauf.zeit += runde;
          const auto t = Uhr::now();
          schreiber.aufnehmen(std::move(lauf));
          aufnehmen_ms.push_back(ms_seit(t));
        }
        schreiber.abwarten();
      }
    }
    const double gesamt_ms = ms_seit(anfang);
    const Verteilung a = verteilung(aufnehmen_ms);
    std::printf("aufnehmen (Aufrufer): Median %.4f ms, 90 %% %.4f ms, höchstens %.4f ms (%zu Aufrufe)\n", a.median, a.p90,
                a.hoechstens, aufnehmen_ms.size());
    std::printf("Schreiber: %d Stände gespeichert, %.2f ms je Stand\n", geschrieben.load(),
                gesamt_ms / std::max(1, geschrieben.load()));
    std::printf("ERGEBNIS verlauf_aufnehmen %.4f %.4f\n", a.median, a.hoechstens);
    std::printf("ERGEBNIS verlauf_schreiben %.2f\n", gesamt_ms / std::max(1, geschrieben.load()));
  }

  // (b)-(d) A history of `laeufe` runs, built through speichern as the writer
  // does, one transaction per run. The byte bound is raised: 20,000 runs of
  // this size hold ~700 MB of text, above VERLAUF_MAX_BYTES.
  const fs::path datei = ordner / "b" / "verlauf.sqlite3";
  {
    auto speicher = oeffnen(datei);
    speicher->grenzen_setzen(VERLAUF_MAX_LAEUFE, std::int64_t{1} << 40);
    std::vector<double> speichern_ms;
    const auto anfang = Uhr::now();
    for (int i = 0; i < laeufe; ++i) {
      const VerlaufLauf lauf = lauf_erzeugen(woerter, i, 1);
      const auto t = Uhr::now();
      const std::string fehler = speicher->speichern(lauf);
      speichern_ms.push_back(ms_seit(t));
      if (!fehler.empty()) {
        std::fprintf(stderr, "speichern: %s\n", fehler.c_str());
        return 1;
      }
    }
    const Verteilung s = verteilung(speichern_ms);
    std::printf("Aufbau: %d Läufe in %.1f s (speichern: Median %.2f ms, 90 %% %.2f ms, höchstens %.1f ms)\n", laeufe,
                ms_seit(anfang) / 1000, s.median, s.p90, s.hoechstens);
    std::printf("ERGEBNIS verlauf_aufbau %d %.1f %.2f\n", laeufe, ms_seit(anfang) / 1000, s.median);
  }

  // A fresh connection, as the tab's worker opens one.
  auto speicher = oeffnen(datei);
  const VerlaufStand stand = speicher->stand();
  std::printf("Datenbank: %lld Läufe, %.1f MiB, %.1f KiB je Lauf\n", static_cast<long long>(stand.laeufe),
              static_cast<double>(stand.bytes) / 1048576, static_cast<double>(stand.bytes) / 1024 / std::max<std::int64_t>(1, stand.laeufe));
  std::printf("ERGEBNIS verlauf_bytes %.0f %lld\n",
              static_cast<double>(stand.bytes) / std::max<std::int64_t>(1, stand.laeufe),
              static_cast<long long>(stand.laeufe));

  // Words of every frequency, two and three at once, the beginnings of words
  // as they are typed, and a word that no run holds.
  const std::string anfragen[] = {woerter.wort(0),
                                  woerter.wort(30),
                                  woerter.wort(300),
                                  woerter.wort(3000),
                                  woerter.wort(2) + " " + woerter.wort(40),
                                  woerter.wort(100) + " " + woerter.wort(700) + " " + woerter.wort(5),
                                  "ve",
                                  "stra",
                                  woerter.wort(12).substr(0, 5),
                                  "nichtvorhanden"};
  // Each query as the tab asks it, then with every match ranked (no window)
  // for comparison; alternating, so both see the same state of the caches.
  std::vector<double> suche_ms, alle_ms;
  for (const std::string& anfrage_text : anfragen) {
    const char* anfrage = anfrage_text.c_str();
    std::vector<double> diese, diese_alle, zaehlen;
    std::size_t gefunden = 0;
    std::int64_t gezaehlt = 0;
    for (int i = 0; i < 15; ++i) {
      auto t = Uhr::now();
      gefunden = speicher->suchen(anfrage, 50).size();
      diese.push_back(ms_seit(t));
      t = Uhr::now();
      speicher->suchen(anfrage, 50, 0);
      diese_alle.push_back(ms_seit(t));
      // The tab counts every match after each search, for "N Treffer".
      t = Uhr::now();
      gezaehlt = speicher->treffer_zahl(anfrage).value_or(-1);
      zaehlen.push_back(ms_seit(t));
    }
    const Verteilung v = verteilung(diese);
    const Verteilung va = verteilung(diese_alle);
    const Verteilung vz = verteilung(zaehlen);
    std::printf("suchen(\"%s\", 50): %zu Treffer, Median %.2f ms, höchstens %.2f ms (alle Treffer gerankt: Median %.2f ms;"
                " %lld gezählt in Median %.2f ms)\n",
                anfrage, gefunden, v.median, v.hoechstens, va.median, static_cast<long long>(gezaehlt), vz.median);
    suche_ms.insert(suche_ms.end(), diese.begin(), diese.end());
    alle_ms.insert(alle_ms.end(), diese_alle.begin(), diese_alle.end());
  }
  const Verteilung su = verteilung(suche_ms);
  const Verteilung sa = verteilung(alle_ms);
  std::printf("suchen, alle Anfragen: Median %.2f ms, 90 %% %.2f ms, höchstens %.2f ms\n", su.median, su.p90,
              su.hoechstens);
  std::printf("  alle Treffer gerankt: Median %.2f ms, 90 %% %.2f ms, höchstens %.2f ms\n", sa.median, sa.p90,
              sa.hoechstens);
  std::printf("ERGEBNIS verlauf_suche %.2f %.2f %.2f %.2f\n", su.median, su.p90, su.hoechstens, sa.median);

  std::vector<double> neueste_ms;
  for (int i = 0; i < 30; ++i) {
    const auto t = Uhr::now();
    if (speicher->neueste(200).size() != 200 && laeufe >= 200) return 1;
    neueste_ms.push_back(ms_seit(t));
  }
  const Verteilung ne = verteilung(neueste_ms);
  std::printf("neueste(200): Median %.2f ms, höchstens %.2f ms\n", ne.median, ne.hoechstens);
  std::printf("ERGEBNIS verlauf_neueste %.2f %.2f\n", ne.median, ne.hoechstens);

  speicher.reset();
  // VERLAUF_BENCH_BEHALTEN=1 keeps the database for a look with sqlite3.
  if (const char* behalten = std::getenv("VERLAUF_BENCH_BEHALTEN"); behalten && *behalten == '1') {
    std::printf("Datenbank behalten: %s\n", datei.c_str());
    return 0;
  }
  std::error_code fehler;
  fs::remove_all(ordner, fehler);
  return 0;
}
