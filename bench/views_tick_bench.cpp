// One refresh tick that redraws all three live views with typical documents
// (their models prepared beforehand, as the poller's thread does):
// 8 makers with 20 KB texts each, a 200-line log, 30 turns and 300 models.
// Two variants alternate, so every tick finds all three documents changed.
// The time includes Tk's idle work (geometry and redisplay) of the visible tab.
//
// Then the same tick with the live log filtered, against the tick without a
// filter: once with a filter that every log line holds, so the log shows as
// much as without one and only the filter's own work differs, and once with
// one that a few lines hold. Then the filter over a log of 500000 entries,
// which is searched on a worker.
//
// Then hostile swarm documents within the reader's limits (one huge log entry,
// synthesis or maker text, a long maker city, thousands of makers, junk in the
// status line): each is drawn after a typical one, then again with only the
// run number changed, so the second time shows what an update costs when the
// large texts stay. With an argument, only the hostile documents whose name
// contains it are drawn.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/konfiguration.hpp"
#include "app/live_modelle.hpp"
#include "app/tandrel_client.hpp"
#include "service/geteilter_zustand.hpp"
#include "support/temp_home.hpp"
#include "tk/tk_layer.hpp"
#include "views/autobahn_ansicht.hpp"
#include "views/belegschaft_ansicht.hpp"
#include "views/schwarm_ansicht.hpp"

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

double messen(tk::TkLayer& tk, TandrelClient& app, const Json& schwarm, const Json& autobahn, const Json& pool) {
  {
    std::lock_guard<std::mutex> sperre(app.zustand->lock);
    app.zustand->snapshot.schwarm_data = dokument_vorbereiten(schwarm);
    app.zustand->snapshot.ab_data = dokument_vorbereiten(autobahn);
    app.zustand->snapshot.bel_data = dokument_vorbereiten(pool);
    // On the poller's thread in the program, so outside the time measured here.
    app.zustand->snapshot.aufbereitung = live_modelle_aufbereiten(app.zustand->snapshot);
  }
  if (app._after_id) tk.abbrechen(*app._after_id);
  const auto start = Uhr::now();
  app._refresh();
  tk.rufe({"update", "idletasks"});
  return std::chrono::duration<double, std::milli>(Uhr::now() - start).count();
}

double messen(tk::TkLayer& tk, TandrelClient& app, int v) {
  return messen(tk, app, schwarm_dokument(v), autobahn_dokument(v), pool_dokument(v, 300));
}

// Words with blanks and no line break, about `zeichen` characters long.
std::string woerter(std::size_t zeichen) {
  std::string t;
  t.reserve(zeichen + 16);
  for (int i = 0; t.size() < zeichen; ++i) t += "wort" + std::to_string(i % 1000) + " ";
  return t;
}

struct Feindlich {
  const char* name;
  std::function<Json()> dokument;
};

std::vector<Feindlich> feindliche_dokumente() {
  constexpr std::size_t MB10 = 10u << 20;
  const auto mit = [](const char* pfad, Json wert) {
    Json d = schwarm_dokument(0);
    d[Json::json_pointer(pfad)] = std::move(wert);
    return d;
  };
  return {
      {"log-eintrag-10mb", [=] { return mit("/log/199/text", woerter(MB10)); }},
      {"log-500000-eintraege",
       [=] {
         Json log = Json::array();
         for (int i = 0; i < 500000; ++i) log.push_back({{"ts", "t"}, {"text", std::to_string(i)}});
         return mit("/log", log);
       }},
      {"synthese-10mb", [=] { return mit("/synthese/text", woerter(MB10) + "\nURTEIL: GO"); }},
      {"macher-text-10mb", [=] { return mit("/macher/0/text", woerter(MB10)); }},
      {"macher-text-10mb-ohne-blank", [=] { return mit("/macher/0/text", std::string(MB10, 'x')); }},
      {"statuszeile-muell",
       [=] {
         std::string phase;
         for (int i = 0; i < 200; ++i) phase += "שלום עולם مرحبا ";
         phase += "a";
         for (int i = 0; i < 600; ++i) phase += "\u0301\u0336";
         for (int i = 0; i < 200; ++i) phase += "\x01\x1b[31m\n\r\t\u202e";
         return mit("/phase", phase);
       }},
      {"macher-3000",
       [=] {
         Json macher = Json::array();
         for (int i = 0; i < 3000; ++i) {
           macher.push_back({{"city", "anbieter/modell-" + std::to_string(i)}, {"status", "läuft"}, {"text", "t"}});
         }
         return mit("/macher", macher);
       }},
      // Last: before display cuts, X refuses the label's pixmap and the process ends.
      {"city-100k", [=] { return mit("/macher/0/city", woerter(100000)); }},
      {"city-10mb", [=] { return mit("/macher/0/city", woerter(MB10)); }},
  };
}

void feindlich_messen(tk::TkLayer& tk, TandrelClient& app, const char* filter) {
  const Json ab = autobahn_dokument(0);
  const Json pool = pool_dokument(0, 300);
  for (const Feindlich& f : feindliche_dokumente()) {
    if (filter && std::string(f.name).find(filter) == std::string::npos) continue;
    messen(tk, app, schwarm_dokument(1), ab, pool);
    tk.rufe({"update"});
    Json d = f.dokument();
    const double erstes = messen(tk, app, d, ab, pool);
    d["lauf"] = 999;
    const double zweites = messen(tk, app, d, ab, pool);
    tk.rufe({"update"});
    std::printf("Feindlich %-28s erstes Zeichnen %8.1f ms, nächstes mit denselben Texten %8.1f ms (Ziel < 100 ms)\n",
                f.name, erstes, zweites);
    std::fflush(stdout);
  }
}

void filter_eingeben(tk::TkLayer& tk, TandrelClient& app, const std::string& filter) {
  const std::string& eintrag = app.schwarm_ansicht().log_filter;
  tk.rufe({eintrag, "delete", 0, "end"});
  if (!filter.empty()) tk.rufe({eintrag, "insert", 0, filter});
  tk.rufe({"update"});
}

double median(std::vector<double> zeiten) {
  std::sort(zeiten.begin(), zeiten.end());
  return zeiten[zeiten.size() / 2];
}

// Ticks with and without the filter alternate, so both meet the same documents
// and the same state of the machine; every tick finds its documents changed.
void filter_messen(tk::TkLayer& tk, TandrelClient& app) {
  struct Fall {
    const char* filter;
    std::vector<double> zeiten;
  };
  // Every generated log line holds "Absatz"; about one in twenty "Absatz 11".
  Fall faelle[] = {{"", {}}, {"ABSATZ", {}}, {"absatz 11", {}}};
  int v = 0;
  for (int runde = 0; runde < 30; ++runde) {
    // Each case comes first, second and third equally often.
    for (int i = 0; i < 3; ++i) {
      Fall& f = faelle[(runde + i) % 3];
      filter_eingeben(tk, app, f.filter);
      f.zeiten.push_back(messen(tk, app, v++));
    }
  }
  const auto& ohne = faelle[0].zeiten;
  const auto& alle = faelle[1].zeiten;
  const auto& wenige = faelle[2].zeiten;
  filter_eingeben(tk, app, "");
  const double o = median(ohne), a = median(alle), w = median(wenige);
  std::printf(
      "Tick, Tab SCHWARM, 200-Zeilen-Log: ohne Filter %.2f ms, Filter auf alle Zeilen %.2f ms (%.3f), "
      "Filter auf wenige Zeilen %.2f ms (%.3f)\n",
      o, a, a / o, w, w / o);
  std::printf("ERGEBNIS filter %.2f %.2f %.2f\n", o, a, w);
  std::fflush(stdout);
}

// The filter over a log at the size the reader admits (500000 entries): what a
// keystroke and a tick with the filter cost the UI thread, and how long the
// search of the whole log takes until its lines show.
void grosses_log_messen(tk::TkLayer& tk, TandrelClient& app) {
  Json log = Json::array();
  for (int i = 0; i < 500000; ++i) log.push_back({{"ts", "09:13"}, {"text", "Eintrag " + std::to_string(i)}});
  Json d = schwarm_dokument(0);
  d["log"] = std::move(log);
  const Json ab = autobahn_dokument(0);
  const Json pool = pool_dokument(0, 300);
  filter_eingeben(tk, app, "");
  messen(tk, app, d, ab, pool);
  tk.rufe({"update"});
  const std::string& eintrag = app.schwarm_ansicht().log_filter;
  const std::string& log_text = app.schwarm_ansicht().log;
  const auto gezeigt = [&] { return tk.rufe({log_text, "get", "1.0", "1.0 lineend"}) == "[09:13] Eintrag 4711"; };
  // Ticks without and with the filter alternate, as in filter_messen.
  std::vector<double> tasten, suchen, ticks, ohne;
  for (int runde = 0; runde < 9; ++runde) {
    filter_eingeben(tk, app, "");
    d["lauf"] = 1000 + 2 * runde;
    ohne.push_back(messen(tk, app, d, ab, pool));
    tk.rufe({"update"});
    const auto start = Uhr::now();
    tk.rufe({eintrag, "insert", 0, "eintrag 4711"});
    tasten.push_back(std::chrono::duration<double, std::milli>(Uhr::now() - start).count());
    while (!gezeigt()) tk.rufe({"update"});
    suchen.push_back(std::chrono::duration<double, std::milli>(Uhr::now() - start).count());
    d["lauf"] = 1001 + 2 * runde;
    ticks.push_back(messen(tk, app, d, ab, pool));
    tk.rufe({"update"});
  }
  filter_eingeben(tk, app, "");
  const double t = median(tasten), s = median(suchen), k = median(ticks), o = median(ohne);
  std::printf("Filter über 500000 Log-Einträge: Tastendruck %.2f ms, Tick mit Filter %.2f ms (ohne Filter %.2f ms, "
              "%.3f) auf dem UI-Thread; Treffer gezeigt nach %.1f ms\n",
              t, k, o, k / o, s);
  std::printf("ERGEBNIS filter_gross %.2f %.2f %.2f %.1f\n", t, k, o, s);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  test::TempHome home;
  auto tk = tk::TkLayer::starten("tandrelbench");
  Konfiguration k;
  k.api = "https://127.0.0.1:9/tandrel-api";
  k.basis = "https://127.0.0.1:9/tandrel";
  k.home = home.pfad();
  k.ressourcen = home.pfad();
  auto app = std::make_unique<TandrelClient>(*tk, k);
  tk->rufe({"update"});

  if (argc > 1) {
    feindlich_messen(*tk, *app, argv[1]);
    app.reset();
    return 0;
  }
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
  app->_tab_wechsel("SCHWARM");
  tk->rufe({"update"});
  filter_messen(*tk, *app);
  grosses_log_messen(*tk, *app);
  feindlich_messen(*tk, *app, nullptr);
  app.reset();
  return 0;
}
