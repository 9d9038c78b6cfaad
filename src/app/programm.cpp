#include "app/programm.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/befehlszeile.hpp"
#include "app/tandrel_client.hpp"
#include "service/freispeicher.hpp"
#include "text/pfad.hpp"
#include "tk/tk_layer.hpp"

namespace tandrel {

void programm_laufen(Konfiguration konfiguration, const std::string& name,
                     const std::function<void(TandrelClient&)>& nach_start) {
  // Before Tk's notifier or any other thread exists.
  arenen_begrenzen();
  try {
    auto tk = tk::TkLayer::starten(name);
    // Never destroyed: the poller or a worker may still be inside a request
    // when the event loop returns.
    auto* app = new TandrelClient(*tk, std::move(konfiguration));
    app->schliessen_verbinden();
    if (nach_start) nach_start(*app);
    tk.release()->hauptschleife();
    // The runs that arrived last are written before the process ends, for a
    // bounded time: the window is gone by now, so nobody waits on it.
    app->verlauf_abschliessen();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "TandrelClient: %s\n", e.what());
    std::fflush(stderr);
    std::_Exit(1);
  }
  // _Exit skips the exit handlers (OpenSSL's clean-up among them) that would
  // pull state away from threads still in a transfer.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(0);
}

std::optional<Konfiguration> gesteuerte_konfiguration(int argc, char** argv) {
  return gesteuerte_konfiguration(befehlszeile_woerter(argc, argv));
}

std::optional<Konfiguration> gesteuerte_konfiguration(const std::vector<std::string>& woerter) {
  if (woerter.size() < 4) return std::nullopt;
  Konfiguration k;
  k.api = woerter[0];
  k.basis = woerter[1];
  k.ca_datei = woerter[2];
  k.home = pfad_aus_utf8(woerter[3]);
  k.ressourcen = k.home;
  // Tests that want notifications bring a private bus; the screenshots never
  // notify the desktop they are made on.
  k.bus_adresse = std::string();
  return k;
}

}  // namespace tandrel
