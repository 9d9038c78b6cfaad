// The model pool view at 100, 500 and 2000 models, with its tab shown: the
// first drawing, a redraw for a changed pool document (other ids and
// latencies), and an update in which only the makers list changed. Each step
// includes processing the pending events, so Tk's drawing is counted. Then
// the same documents go to a pure Tcl/Tk script that destroys and rebuilds
// the widgets of a frame-per-cell layout at each update (belegschaft_tcl.tcl,
// run by wish on the same display), and the ratios are printed.
//
//   belegschaft_bench SKRIPT        measure (SKRIPT: path of belegschaft_tcl.tcl)
//   belegschaft_bench --zeigen N [BxH]   show a pool of N models until the window is closed

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/konfiguration.hpp"
#include "app/tandrel_client.hpp"
#include "service/geteilter_zustand.hpp"
#include "support/temp_home.hpp"
#include "tk/tk_layer.hpp"
#include "views/belegschaft_ansicht.hpp"

extern char** environ;

using namespace tandrel;
using Uhr = std::chrono::steady_clock;

namespace {

// The pool generator; belegschaft_tcl.tcl builds the same models.
const char* PROVIDER[] = {"nvidia", "groq", "cerebras", "google", "openrouter"};
const char* KATEGORIEN[] = {"reasoning", "general", "code"};
const char* FAMILIEN[] = {"llama-3.3-70b-instruct",
                          "deepseek-r1-distill-llama-70b",
                          "qwen2.5-coder-32b-instruct",
                          "mixtral-8x22b-instruct-v0.1",
                          "gemma-2-27b-it",
                          "phi-4-reasoning-plus",
                          "codestral-22b-v0.1",
                          "nemotron-70b"};

std::string modell_id(int i, int variante) {
  std::string id = std::string(PROVIDER[i % 5]) + "/" + FAMILIEN[i % 8] + "-" + std::to_string(i);
  if (variante) id += "-v" + std::to_string(variante + 1);
  return id;
}

Json pool_dokument(int n, int variante) {
  Json modelle = Json::array();
  Json nach_provider = Json::object();
  std::map<std::string, int> nach_kategorie;
  int live = 0;
  for (int i = 0; i < n; ++i) {
    Json m = {{"id", modell_id(i, variante)}, {"kategorie", KATEGORIEN[(i / 5) % 3]}, {"provider", PROVIDER[i % 5]}};
    m["live"] = i % 13 != 12;
    if (i % 11 != 10) m["latenz_s"] = static_cast<double>((i * 37 + variante * 13) % 400 + 20) / 100.0;
    if (m["live"].get<bool>()) {
      ++live;
      nach_kategorie[KATEGORIEN[(i / 5) % 3]]++;
      nach_provider[PROVIDER[i % 5]] = nach_provider.value(PROVIDER[i % 5], 0) + 1;
    }
    modelle.push_back(std::move(m));
  }
  Json kat = Json::object();
  for (const auto& [k, v] : nach_kategorie) kat[k] = v;
  return {{"live", live}, {"nach_kategorie", kat}, {"nach_provider", nach_provider}, {"belegschaft", modelle}};
}

// Two makers working on two of the models; the second list moves both to others.
Json macher_liste(int n, int variante) {
  Json liste = Json::array();
  for (int k : {3, 17}) liste.push_back({{"city", modell_id((k + variante) % n, 0)}, {"status", "läuft"}});
  return liste;
}

double median(std::vector<double> werte) {
  std::sort(werte.begin(), werte.end());
  return werte.empty() ? 0.0 : werte[werte.size() / 2];
}

struct Messung {
  double kalt = 0;  // the very first drawing of a new console: nothing measured or made yet
  double erste = 0, voll = 0, macher = 0;
};

struct Umgebung {
  test::TempHome home;
  std::unique_ptr<tk::TkLayer> tk;
  std::unique_ptr<TandrelClient> app;

  Umgebung() {
    tk = tk::TkLayer::starten("tandrelbench");
    Konfiguration k;
    // No token: the poller stays idle and the view shows only what the bench hands it.
    k.api = "https://127.0.0.1:9/tandrel-api";
    k.basis = "https://127.0.0.1:9/tandrel";
    k.home = home.pfad();
    k.ressourcen = home.pfad();
    app = std::make_unique<TandrelClient>(*tk, k);
    app->_tab_wechsel("BELEGSCHAFT");
    tk->rufe({"update"});
  }
  ~Umgebung() {
    app.reset();
    tk.reset();
  }

  double schritt(const Json& d, const Json& macher) {
    auto start = Uhr::now();
    app->_update_belegschaft(d, macher);
    tk->rufe({"update"});
    return std::chrono::duration<double, std::milli>(Uhr::now() - start).count();
  }
};

// Every redraw gets a new document (new ids, shifted latencies), so the
// remembered text measurements help it no more than a real poll would.
Messung messen(int n, int wiederholungen) {
  Umgebung u;
  const Json a = pool_dokument(n, 0);
  const Json m1 = macher_liste(n, 0), m2 = macher_liste(n, 1);
  const Json leer = {{"live", 0}};
  Messung m;
  m.kalt = u.schritt(a, m1);
  std::vector<double> erste, voll, macher;
  for (int i = 0; i < wiederholungen; ++i) {
    u.schritt(leer, m1);
    erste.push_back(u.schritt(a, m1));
  }
  for (int i = 0; i < wiederholungen; ++i) {
    const Json neu = pool_dokument(n, i + 1);
    voll.push_back(u.schritt(neu, m1));
  }
  u.schritt(a, m1);
  for (int i = 0; i < wiederholungen; ++i) macher.push_back(u.schritt(a, i % 2 ? m1 : m2));
  m.erste = median(erste);
  m.voll = median(voll);
  m.macher = median(macher);
  return m;
}

// Runs the Tcl script with wish and reads its lines "ERGEBNIS n voll macher".
std::map<int, std::pair<double, double>> tcl_messen(const char* skript) {
  std::map<int, std::pair<double, double>> ergebnis;
  int rohr[2];
  if (pipe(rohr) != 0) return ergebnis;
  posix_spawn_file_actions_t aktionen;
  posix_spawn_file_actions_init(&aktionen);
  posix_spawn_file_actions_adddup2(&aktionen, rohr[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&aktionen, rohr[0]);
  std::string pfad = skript;
  pid_t pid = 0;
  int fehler = ENOENT;
  // The package tk8.6 installs wish8.6; the plain name comes with the package tk.
  for (const char* programm : {"wish8.6", "wish"}) {
    std::string name = programm;
    char* argv[] = {name.data(), pfad.data(), nullptr};
    fehler = posix_spawnp(&pid, programm, &aktionen, nullptr, argv, environ);
    if (fehler == 0) break;
  }
  posix_spawn_file_actions_destroy(&aktionen);
  close(rohr[1]);
  if (fehler != 0) {
    std::fprintf(stderr, "wish lässt sich nicht starten: %s\n", std::strerror(fehler));
    close(rohr[0]);
    return ergebnis;
  }
  FILE* aus = fdopen(rohr[0], "r");
  char zeile[512];
  while (aus && std::fgets(zeile, sizeof zeile, aus)) {
    int n = 0;
    double voll = 0, macher = 0;
    if (std::sscanf(zeile, "TCL %d %lf %lf", &n, &voll, &macher) == 3) ergebnis[n] = {voll, macher};
    std::fputs(zeile, stdout);
  }
  if (aus) std::fclose(aus);
  int status = 0;
  waitpid(pid, &status, 0);
  return ergebnis;
}

int zeigen(int n, const char* groesse) {
  Umgebung u;
  if (groesse) u.tk->rufe({"wm", "geometry", ".", groesse});
  u.app->_update_belegschaft(pool_dokument(n, 0), macher_liste(n, 0));
  u.tk->hauptschleife();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--zeigen") == 0)
    return zeigen(std::atoi(argv[2]), argc > 3 ? argv[3] : nullptr);
  if (argc != 2) {
    std::fprintf(stderr, "Aufruf: %s bench/belegschaft_tcl.tcl | --zeigen N [BxH]\n", argv[0]);
    return 2;
  }
  const std::vector<std::pair<int, int>> groessen = {{100, 21}, {500, 11}, {2000, 7}, {20000, 3}};
  std::map<int, Messung> unsere;
  for (const auto& [n, wiederholungen] : groessen) unsere[n] = messen(n, wiederholungen);
  std::printf("Reines Tcl/Tk (Widgets zerstören und neu bauen):\n");
  std::fflush(stdout);
  const auto tcl = tcl_messen(argv[1]);

  std::printf("\nMediane in ms, Tab BELEGSCHAFT sichtbar, jeder Schritt mit 'update':\n");
  std::printf("  kalt: erstes Bild einer neuen Konsole (ein Wert); erstes: nach einem leeren Pool\n");
  std::printf("%7s | %8s %8s %11s %10s | %9s %10s | %9s %8s %10s\n", "Modelle", "kalt", "erstes", "Neuzeichnen",
              "nur Macher", "Tcl neu", "Tcl Macher", "kalt/Tcl", "neu/Tcl", "Macher/Tcl");
  for (const auto& [n, w] : groessen) {
    const Messung& m = unsere[n];
    auto it = tcl.find(n);
    const double t_voll = it == tcl.end() ? 0.0 : it->second.first;
    const double t_macher = it == tcl.end() ? 0.0 : it->second.second;
    auto anteil = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("%7d | %8.2f %8.2f %11.2f %10.2f | %9.1f %10.1f | %9.4f %8.4f %10.4f\n", n, m.kalt, m.erste, m.voll,
                m.macher, t_voll, t_macher, anteil(m.kalt, t_voll), anteil(m.voll, t_voll), anteil(m.macher, t_macher));
  }
  for (const auto& [n, w] : groessen) {
    auto it = tcl.find(n);
    std::printf("ERGEBNIS pool %d %.2f %.2f %.1f\n", n, unsere[n].voll, unsere[n].macher,
                it == tcl.end() ? -1.0 : it->second.first);
  }
  const Messung& gross = unsere[2000];
  std::printf(
      "\nZiele: Neuzeichnen bei 2000 Modellen < 30 ms (%.1f), bei 20000 < 150 ms (%.1f); nur Macher bei 2000 < 20 ms "
      "(%.1f)\n",
      gross.voll, unsere[20000].voll, gross.macher);
  return 0;
}
