// The VERLAUF tab on the UI thread: what drawing a search result of 200 runs,
// each with its matching piece of text, costs the window, Tk's idle work
// (geometry, redisplay) and its line heights included; and what scrolling
// through that list costs.
//
//   verlauf_ansicht_bench   # needs an X display (bench/run.sh starts Xvfb)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/konfiguration.hpp"
#include "app/tandrel_client.hpp"
#include "support/temp_home.hpp"
#include "tk/tk_layer.hpp"
#include "ui/aussehen.hpp"
#include "views/verlauf_ansicht.hpp"

using namespace tandrel;
using Uhr = std::chrono::steady_clock;

namespace {

double ms_seit(Uhr::time_point anfang) {
  return std::chrono::duration<double, std::milli>(Uhr::now() - anfang).count();
}

// A search's answer: n runs, each with a snippet around its match; variante
// changes every row's text, so that each draw has something to draw.
VerlaufListenModell suchergebnis(std::size_t n, int variante) {
  VerlaufListenModell m;
  for (std::size_t i = 0; i < n; ++i) {
    VerlaufZeilenModell r;
    r.id = static_cast<std::int64_t>(i + 1);
    r.zeit = "16.12.2026 08:" + std::to_string(10 + i % 50);
    r.lauf = "Lauf " + std::to_string(1000 + i);
    r.mission = "Prüfe die Wärmepumpe im Haus " + std::to_string(i) + " (Fassung " + std::to_string(variante) + ")";
    r.urteil = i % 3 ? "GO" : "NACHBESSERN";
    r.urteil_farbe = i % 3 ? SIGNAL : ALARM;
    r.dauer = "42.5 s";
    r.macher = "4 Macher";
    r.ausschnitt = {
        {"… der Kältekreis braucht eine ", false},
        {"Wartung", true},
        {" vor dem Winter, sagt Macher " + std::to_string(i % 7) + " in Fassung " + std::to_string(variante) + " …",
         false}};
    m.zeilen.push_back(std::move(r));
  }
  m.treffer = std::to_string(n) + " Treffer";
  return m;
}

struct Verteilung {
  double median = 0;
  double hoechstens = 0;
};

Verteilung verteilung(std::vector<double> werte) {
  std::sort(werte.begin(), werte.end());
  return werte.empty() ? Verteilung{} : Verteilung{werte[werte.size() / 2], werte.back()};
}

}  // namespace

int main() {
  test::TempHome home;
  auto tk = tk::TkLayer::starten("tandrelbench");
  Konfiguration k;
  k.api = "https://127.0.0.1:9/tandrel-api";
  k.basis = "https://127.0.0.1:9/tandrel";
  k.home = home.pfad();
  k.ressourcen = home.pfad();
  auto app = std::make_unique<TandrelClient>(*tk, k);
  app->_tab_wechsel("VERLAUF");
  tk->rufe({"update"});
  VerlaufAnsicht& v = app->verlauf_ansicht();
  const VerlaufStand stand{20000, 700ll << 20};

  // Everything a draw leaves for the UI thread: the list's idle redisplay
  // and the line heights Tk would otherwise work out in slices afterwards.
  const auto fertig_zeichnen = [&] {
    tk->rufe({"update", "idletasks"});
    tk->rufe({v.liste, "sync"});
  };
  std::vector<double> zeichnen;
  for (int runde = 0; runde < 42; ++runde) {
    VerlaufListenModell m = suchergebnis(VERLAUF_LISTE, runde);
    const auto t = Uhr::now();
    v.liste_anwenden(std::move(m), stand, false);
    fertig_zeichnen();
    if (runde >= 2) zeichnen.push_back(ms_seit(t));
    tk->rufe({"update"});
  }
  const Verteilung z = verteilung(zeichnen);
  std::printf(
      "Suchergebnis von %zu Läufen zeichnen (UI-Thread, mit Tks Leerlaufarbeit): Median %.2f ms, höchstens %.2f ms"
      " (Ziel < 2 ms)\n",
      VERLAUF_LISTE, z.median, z.hoechstens);
  std::printf("ERGEBNIS verlauf_liste %.2f %.2f\n", z.median, z.hoechstens);

  // Scrolling through the whole list a few lines at a time, as the wheel does.
  std::vector<double> scrollen;
  for (int runde = 0; runde < 3; ++runde) {
    v.liste_anwenden(suchergebnis(VERLAUF_LISTE, 100 + runde), stand, false);
    tk->rufe({"update"});
    tk->rufe({v.liste, "yview", "moveto", 0});
    for (int schritt = 0; schritt < 100; ++schritt) {
      const auto t = Uhr::now();
      tk->rufe({v.liste, "yview", "scroll", 4, "units"});
      fertig_zeichnen();
      scrollen.push_back(ms_seit(t));
    }
  }
  const Verteilung s = verteilung(scrollen);
  std::printf("Liste um 4 Zeilen scrollen (UI-Thread): Median %.3f ms, höchstens %.2f ms\n", s.median, s.hoechstens);
  std::printf("ERGEBNIS verlauf_scrollen %.3f %.2f\n", s.median, s.hoechstens);
  std::fflush(stdout);
  app.reset();
  return 0;
}
