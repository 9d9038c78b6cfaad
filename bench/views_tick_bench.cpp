// One refresh tick that redraws all three live views with typical documents:
// 8 makers with 20 KB texts each, a 200-line log, 30 turns and 300 models.
// Two variants alternate, so every tick finds all three documents changed.
// The time includes Tk's idle work (geometry and redisplay) of the visible tab.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/tandrel_client.hpp"
#include "support/temp_home.hpp"

using namespace tandrel;
using Uhr = std::chrono::steady_clock;

namespace {

std::string text_von(std::size_t bytes, int variante) {
  std::string t;
  for (int i = 0; t.size() < bytes; ++i) {
    t += "Absatz " + std::to_string(i + variante) + ": Der Macher prüft die Lösung, ändert Details und fährt fort. ";
    if (i % 6 == 5) t += "\n\n";
  }
  return t;
}

Json schwarm_dokument(int v) {
  Json macher = Json::array();
  for (int i = 0; i < 8; ++i) {
    macher.push_back({{"city", "anbieter/modell-" + std::to_string(i * 37)},
                      {"provider", "groq"},
                      {"status", v % 2 ? "fertig" : "läuft"},
                      {"safety", i == 2 ? Json::array({"PII"}) : Json::array()},
                      {"text", text_von(20000, v + i)}});
  }
  Json log = Json::array();
  for (int i = 0; i < 200; ++i) log.push_back({{"ts", "09:13:" + std::to_string(i % 60)}, {"text", text_von(90, i + v)}});
  return {{"phase", "synthese"},
          {"lauf", 100 + v},
          {"status", "running"},
          {"queue_offen", 2},
          {"mission", "Entwirf eine Preisstrategie für das Produkt " + std::to_string(v)},
          {"strateg", {{"city", "planer/qwen-72b"}, {"text", text_von(600, v)}}},
          {"macher", macher},
          {"synthese", {{"city", "kimi"}, {"text", text_von(4000, v) + "\nURTEIL: GO"}}},
          {"timing", {{"strateg_s", 2.5}, {"macher_parallel_s", 12.0}, {"synthese_s", 3.1}, {"total_s", 17.6}}},
          {"log", log}};
}

Json autobahn_dokument(int v) {
  const char* stufen[] = {"mission", "architekt", "planer", "coder", "kalkulator", "synthese"};
  Json turns = Json::array();
  for (int i = 0; i < 30; ++i) {
    turns.push_back({{"stage", stufen[i % 6]}, {"city", "modell-" + std::to_string(i)}, {"ts", "2026-12-15 09:13:31"},
                     {"text", text_von(1500, i + v)}});
  }
  return {{"lauf", 100 + v}, {"updated", "2026-12-15T09:13:31"}, {"working", "CODER"}, {"aufgabe", text_von(400, v)},
          {"turns", turns}};
}

Json pool_dokument(int v, int anzahl) {
  const char* kategorien[] = {"reasoning", "general", "code"};
  const char* anbieter[] = {"groq", "nvidia", "google", "mistral", "openrouter"};
  Json modelle = Json::array();
  for (int i = 0; i < anzahl; ++i) {
    modelle.push_back({{"id", std::string(anbieter[i % 5]) + "/familie-" + std::to_string(i % 17) + "/modell-" +
                                  std::to_string(i)},
                       {"kategorie", kategorien[i % 3]},
                       {"live", true},
                       {"latenz_s", 0.1 * ((i * 7 + v) % 50)},
                       {"provider", anbieter[i % 5]}});
  }
  return {{"live", anzahl},
          {"nach_kategorie", {{"reasoning", anzahl / 3}, {"general", anzahl / 3}, {"code", anzahl / 3}}},
          {"nach_provider", {{"groq", 60}, {"nvidia", 60 + v % 2}, {"google", 60}, {"mistral", 60}, {"openrouter", 60}}},
          {"belegschaft", modelle}};
}

double messen(tk::TkLayer& tk, TandrelClient& app, int v) {
  {
    std::lock_guard<std::mutex> sperre(app.zustand->lock);
    app.zustand->snapshot.schwarm_data = dokument_vorbereiten(schwarm_dokument(v));
    app.zustand->snapshot.ab_data = dokument_vorbereiten(autobahn_dokument(v));
    app.zustand->snapshot.bel_data = dokument_vorbereiten(pool_dokument(v, 300));
  }
  if (app._after_id) tk.abbrechen(*app._after_id);
  const auto start = Uhr::now();
  app._refresh();
  tk.rufe({"update", "idletasks"});
  return std::chrono::duration<double, std::milli>(Uhr::now() - start).count();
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
  tk->rufe({"update"});

  for (const char* tab : {"SCHWARM", "BELEGSCHAFT"}) {
    app->_tab_wechsel(tab);
    tk->rufe({"update"});
    std::vector<double> zeiten;
    for (int v = 0; v < 22; ++v) {
      const double ms = messen(*tk, *app, v);
      if (v >= 2) zeiten.push_back(ms);  // the first two draws build the widgets
    }
    std::sort(zeiten.begin(), zeiten.end());
    std::printf("Tick mit allen drei Ansichten, Tab %s sichtbar: Median %.1f ms, schlechtester %.1f ms (Ziel < 50 ms)\n",
                tab, zeiten[zeiten.size() / 2], zeiten.back());
  }
  app.reset();
  return 0;
}
