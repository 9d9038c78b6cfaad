// The longest time the UI thread is blocked while the poller brings three
// large documents, pass after pass, and the refresh cycle hands the changed
// ones to the real views: a status document of about 4 MB, a pipeline of
// about 4 MB in 1,000 turns and a pool of 20,000 models, with BELEGSCHAFT
// shown. A 1 ms timer chain on the UI thread measures the largest gap
// between its runs; the UI thread's CPU time over the run is printed too.

#include <time.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include <tcl.h>

#include "app/konfiguration.hpp"
#include "app/tandrel_client.hpp"
#include "dokumente.hpp"
#include "files/token_datei.hpp"
#include "service/geteilter_zustand.hpp"
#include "support/temp_home.hpp"
#include "support/test_ca.hpp"
#include "support/test_server.hpp"
#include "tk/tk_layer.hpp"
#include "views/schwarm_ansicht.hpp"

using namespace tandrel;
using namespace std::chrono_literals;
using Uhr = std::chrono::steady_clock;

namespace {

Uhr::duration thread_cpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

}  // namespace

int main() {
  test::TestServer server;
  constexpr std::size_t GROESSE = 4u << 20;
  const char* pfade[] = {"/tandrel-api/status", "/tandrel-api/autobahn", "/tandrel-api/belegschaft"};
  for (int p = 0; p < 3; ++p) {
    // Alternating documents, so every pass brings changes to draw.
    std::vector<test::Antwort> folge;
    for (int i = 0; i < 10; ++i) {
      const Json d = p == 0   ? bench::grosses_dokument(GROESSE, i % 2)
                     : p == 1 ? bench::grosse_autobahn(GROESSE, 1000, i % 2)
                              : bench::grosser_pool(20000, i % 2);
      folge.push_back({.body = d.dump()});
    }
    server.setze_folge("GET", pfade[p], folge);
  }
  test::TempHome home;
  std::ofstream(token_pfad(home.pfad())) << R"({"token": "bench"})";

  auto tk = tk::TkLayer::starten("tandrelbench");
  Konfiguration k;
  k.api = server.basis_url() + "/tandrel-api";
  k.basis = server.basis_url() + "/tandrel";
  k.ca_datei = test::test_zertifikate().ca_pem.string();
  k.home = home.pfad();
  k.ressourcen = home.pfad();
  auto app = std::make_unique<TandrelClient>(*tk, k);
  // The real views draw; the counters only watch the hand-over.
  int gezeichnet = 0;
  for (auto* aktualisiere : {&app->aktualisiere_schwarm, &app->aktualisiere_autobahn}) {
    *aktualisiere = [&gezeichnet, zeigen = *aktualisiere](const Json& d) {
      ++gezeichnet;
      zeigen(d);
    };
  }
  app->aktualisiere_belegschaft = [&gezeichnet, zeigen = app->aktualisiere_belegschaft](const Json& d, const Json& m) {
    ++gezeichnet;
    zeigen(d, m);
  };
  app->_tab_wechsel("BELEGSCHAFT");

  // The window's first drawing (fonts, layout) is start-up, not polling.
  auto warm = Uhr::now() + 500ms;
  while (Uhr::now() < warm) Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT);

  Uhr::duration laengste{0};
  auto letzte = Uhr::now();
  std::function<void()> puls = [&] {
    auto jetzt = Uhr::now();
    laengste = std::max(laengste, jetzt - letzte);
    letzte = jetzt;
    tk->nach(1ms, puls);
  };
  tk->nach(1ms, puls);
  // The CPU time of the longest single event handler is the UI thread's own
  // work; the longest pulse gap also holds the time the scheduler gave the
  // poller and the in-process server (two cores for three busy threads).
  Uhr::duration laengster_handler{0};
  const auto cpu_anfang = thread_cpu();
  auto ende = Uhr::now() + 12s;
  while (Uhr::now() < ende) {
    auto vorher = thread_cpu();
    if (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT)) {
      laengster_handler = std::max(laengster_handler, thread_cpu() - vorher);
    } else {
      std::this_thread::sleep_for(200us);
    }
  }

  const double cpu_ms = std::chrono::duration<double, std::milli>(thread_cpu() - cpu_anfang).count();
  std::printf("Abrufe: %zu, Übergaben an die Ansichten: %d\n", server.anfragen().size(), gezeichnet);
  std::printf("CPU-Zeit des UI-Threads in 12 s: %.0f ms\n", cpu_ms);
  std::printf("Längste Arbeit am Stück auf dem UI-Thread (CPU-Zeit): %.2f ms\n",
              std::chrono::duration<double, std::milli>(laengster_handler).count());
  std::printf("Längste Lücke im 1-ms-Takt des UI-Threads: %.1f ms\n",
              std::chrono::duration<double, std::milli>(laengste).count());
  std::printf("ERGEBNIS ui_block %.2f %.1f\n", std::chrono::duration<double, std::milli>(laengster_handler).count(),
              std::chrono::duration<double, std::milli>(laengste).count());
  app.reset();
  return 0;
}
