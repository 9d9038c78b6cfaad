// The longest time the UI thread is held while large answers of a plug-in's
// fetch_async arrive. A 1 ms timer chain on the UI thread measures the
// largest gap between its runs; the CPU time of the longest single event
// handler is the UI thread's own work (the gap also holds the time the
// scheduler gave the worker and the in-process server).
//
// The first cases hand the answer to a plain proc. The second set sends a
// dict of 40,000 entries (4.5 MB, the shipped plug-in's case) through every
// callback form the plug-in guide shows, once with an answer that changes on
// every call and once with the same answer again.

#include <time.h>

#include <chrono>
#include <cstdio>
#include <functional>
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

// An object of 40,000 members of about 110 bytes each, and the mission the
// shipped plug-in reads; runde changes one text, so every round is new.
std::string grosses_dict(int runde) {
  std::string text = "{\"mission\": \"Runde " + std::to_string(runde) + "\", \"queue_offen\": 3";
  for (int i = 0; i < 40'000; ++i) {
    text += ", \"eintrag_" + std::to_string(i) + "\": \"Zwischenstand " + std::to_string(i) +
            " der Prüfung, noch offen: " + std::string(60, 'x') + "\"";
  }
  return text + "}";
}

struct Fall {
  const char* name;
  std::string body;
};

// A callback form of the guide, as a plug-in writes it in its namespace.
struct Form {
  const char* name;
  const char* skript;  // evaluated in ::bench_plugin, gives the callback
};

const Form FORMEN[] = {
    {"Befehlsname", "return ::bench_plugin::fertig"},
    {"Befehl mit Wörtern", "list ::bench_plugin::fertig_mit form"},
    {"namespace code", "namespace code fertig"},
    {"namespace code mit Wörtern", "namespace code {fertig_mit form}"},
    {"list namespace inscope", "list namespace inscope ::bench_plugin fertig"},
    {"::namespace inscope verschachtelt", "list ::namespace inscope ::bench_plugin [namespace code fertig]"},
    {"apply", "list apply {{status wert json} {::bench_plugin::fertig $status $wert $json}}"},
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
  // The callbacks read the member the shipped plug-in reads.
  tk->rufe({"namespace", "eval", "::bench_plugin",
            "proc fertig {status wert json} {\n"
            "  if {$status eq {ok}} {dict exists $wert mission}\n"
            "  set ::angekommen $status\n"
            "}\n"
            "proc fertig_mit {form status wert json} {fertig $status $wert $json}"});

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

  struct Messung {
    Uhr::duration luecke{0};
    Uhr::duration handler{0};
    std::string status;
  };
  // One call and its answer, with the pulse that follows the callback.
  const auto messen = [&](const std::string& endpunkt, const tk::Wort& rueckruf, Messung& m) {
    tk->rufe({"set", "::angekommen", ""});
    tk->rufe({"::tandrel::fetch_async", endpunkt, rueckruf});
    laengste = Uhr::duration{0};
    letzte = Uhr::now();
    // Until the answer has arrived, and a little beyond, so that the pulse after
    // the callback counts too.
    auto ende = Uhr::now() + 60s;
    while (Uhr::now() < ende) {
      if (!tk->rufe({"set", "::angekommen"}).empty()) ende = std::min(ende, Uhr::now() + 100ms);
      auto vorher = thread_cpu();
      if (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT)) {
        m.handler = std::max(m.handler, thread_cpu() - vorher);
      } else {
        std::this_thread::sleep_for(200us);
      }
    }
    m.luecke = std::max(m.luecke, laengste);
    m.status = tk->rufe({"set", "::angekommen"});
  };

  constexpr int RUNDEN = 3;
  for (std::size_t i = 0; i < faelle.size(); ++i) {
    Messung m;
    for (int r = 0; r < RUNDEN; ++r) messen("p/" + std::to_string(i), "::fertig", m);
    std::printf(
        "%-26s %9zu Bytes  %-7s  längste Arbeit am Stück (CPU): %8.2f ms  längste Lücke im 1-ms-Takt: %8.1f ms\n",
        faelle[i].name, faelle[i].body.size(), m.status.c_str(), ms(m.handler), ms(m.luecke));
  }

  // The guide's forms, each with a new answer per call and with the same one.
  std::printf("Dict mit 40000 Einträgen (%zu Bytes) durch jede Form des Rückrufs:\n", grosses_dict(0).size());
  Messung schlimmste_neu;
  Messung schlimmste_gleich;
  int runde = 0;
  for (const Form& form : FORMEN) {
    const tk::Wort rueckruf(tk->rufe({"namespace", "eval", "::bench_plugin", form.skript}));
    Messung neu;
    for (int r = 0; r < RUNDEN; ++r) {
      server.setze_json("GET", "/tandrel-api/p/dict", grosses_dict(++runde));
      messen("p/dict", rueckruf, neu);
    }
    Messung gleich;
    // The first call after the change is a new answer; the ones after it are not.
    messen("p/dict", rueckruf, neu);
    for (int r = 0; r < RUNDEN; ++r) messen("p/dict", rueckruf, gleich);
    std::printf(
        "  %-34s %-4s neue Antwort: Arbeit %7.2f ms, Lücke %7.1f ms   gleiche Antwort: Arbeit %7.2f ms, Lücke %7.1f "
        "ms\n",
        form.name, neu.status.c_str(), ms(neu.handler), ms(neu.luecke), ms(gleich.handler), ms(gleich.luecke));
    schlimmste_neu.handler = std::max(schlimmste_neu.handler, neu.handler);
    schlimmste_neu.luecke = std::max(schlimmste_neu.luecke, neu.luecke);
    schlimmste_gleich.handler = std::max(schlimmste_gleich.handler, gleich.handler);
    schlimmste_gleich.luecke = std::max(schlimmste_gleich.luecke, gleich.luecke);
  }
  // Longest gap and work over all forms: new answers, then unchanged ones.
  std::printf("ERGEBNIS plugin_formen %.1f %.2f %.1f %.2f\n", ms(schlimmste_neu.luecke), ms(schlimmste_neu.handler),
              ms(schlimmste_gleich.luecke), ms(schlimmste_gleich.handler));
  app.reset();
  return 0;
}
