// The longest time the UI thread is held while large answers of a plug-in's
// fetch_async arrive. A 1 ms timer chain on the UI thread measures the
// largest gap between its runs; the CPU time of the longest single event
// handler is the UI thread's own work (the gap also holds the time the
// scheduler gave the worker and the in-process server).

#include <time.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <tcl.h>

#include "app/konfiguration.hpp"
#include "app/tandrel_client.hpp"
#include "dokumente.hpp"
#include "service/geteilter_zustand.hpp"
#include "support/temp_home.hpp"
#include "support/test_ca.hpp"
#include "support/test_server.hpp"
#include "tk/tk_layer.hpp"

using namespace tandrel;
using namespace std::chrono_literals;
using Uhr = std::chrono::steady_clock;

namespace {

Uhr::duration thread_cpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

double ms(Uhr::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A list of small numbers: the most values a given size can hold, the costliest shape
// for the UI thread per byte.
std::string viele_zahlen(std::size_t bytes) {
  std::string text = "[";
  for (int i = 0; text.size() + 8 < bytes; ++i) {
    if (i) text += ',';
    text += std::to_string(i % 10);
  }
  text += ']';
  return text;
}

struct Fall {
  const char* name;
  std::string body;
};

}  // namespace

int main() {
  constexpr std::size_t MIB = 1u << 20;
  std::vector<Fall> faelle = {
      {"Dokument 6,6 MB", bench::grosses_dokument(6'600'000, 1).dump()},
      {"Dokument knapp 8 MiB", bench::grosses_dokument(8 * MIB - 20'000, 2).dump()},
      {"Zahlenliste 1 MB", viele_zahlen(1'000'000)},
      {"Zahlenliste knapp 2 MiB", viele_zahlen(2 * MIB - 1000)},
      {"Dokument 32 MB", bench::grosses_dokument(31 * MIB, 3).dump()},
  };
  test::TestServer server;
  for (std::size_t i = 0; i < faelle.size(); ++i) {
    server.setze_json("GET", "/tandrel-api/p/" + std::to_string(i), faelle[i].body);
  }
  test::TempHome home;
  auto tk = tk::TkLayer::starten("tandrelbench");
  Konfiguration k;
  k.api = server.basis_url() + "/tandrel-api";
  k.basis = server.basis_url() + "/tandrel";
  k.ca_datei = test::test_zertifikate().ca_pem.string();
  k.home = home.pfad();
  k.ressourcen = home.pfad();
  auto app = std::make_unique<TandrelClient>(*tk, k);
  // Without a key, fetch_async sends nothing.
  app->zustand->token.setzen("tok");
  tk->rufe({"proc", "::fertig", "status args", "set ::angekommen $status"});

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

  constexpr int RUNDEN = 3;
  for (std::size_t i = 0; i < faelle.size(); ++i) {
    Uhr::duration luecke{0};
    Uhr::duration handler{0};
    std::string status;
    for (int r = 0; r < RUNDEN; ++r) {
      tk->rufe({"set", "::angekommen", ""});
      tk->rufe({"::tandrel::fetch_async", "p/" + std::to_string(i), "::fertig"});
      laengste = Uhr::duration{0};
      letzte = Uhr::now();
      // Until the answer has arrived, and a little beyond, so that the pulse after
      // the callback counts too.
      auto ende = Uhr::now() + 60s;
      while (Uhr::now() < ende) {
        if (!tk->rufe({"set", "::angekommen"}).empty()) ende = std::min(ende, Uhr::now() + 100ms);
        auto vorher = thread_cpu();
        if (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT)) {
          handler = std::max(handler, thread_cpu() - vorher);
        } else {
          std::this_thread::sleep_for(200us);
        }
      }
      luecke = std::max(luecke, laengste);
      status = tk->rufe({"set", "::angekommen"});
    }
    std::printf("%-26s %9zu Bytes  %-7s  längste Arbeit am Stück (CPU): %8.2f ms  längste Lücke im 1-ms-Takt: %8.1f ms\n",
                faelle[i].name, faelle[i].body.size(), status.c_str(), ms(handler), ms(luecke));
  }
  app.reset();
  return 0;
}
