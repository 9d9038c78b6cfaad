// The distributed program pointed at a test server, which checks for an
// update and loads it as soon as it starts: api basis ca-file home.
// The self-update then runs for real: restart script, swap, new start.

#include <cstdio>
#include <cstdlib>

#include "app/konfiguration.hpp"
#include "app/tandrel_client.hpp"
#include "service/geteilter_zustand.hpp"
#include "settings/einstellungen.hpp"
#include "tk/tk_layer.hpp"

namespace {

using namespace std::chrono_literals;

// Presses "⬇ Update laden" once the check has offered a version; gives up
// after a while so that a broken test never leaves the process behind.
void auf_angebot_warten(tandrel::tk::TkLayer& tk, tandrel::TandrelClient& app, int versuche) {
  tandrel::Einstellungen& e = app.einstellungen();
  if (tk.rufe({"winfo", "ismapped", e.update_btn}) == "1") {
    e._update_laden();
    return;
  }
  if (versuche == 0) std::_Exit(3);
  tk.nach(100ms, [&tk, &app, versuche] { auf_angebot_warten(tk, app, versuche - 1); });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "Aufruf: %s API BASIS CA-DATEI HOME\n", argv[0]);
    return 2;
  }
  tandrel::Konfiguration k;
  k.api = argv[1];
  k.basis = argv[2];
  k.ca_datei = argv[3];
  k.home = argv[4];
  k.ressourcen = argv[4];
  // Never the desktop's notifications; tests that want them bring a private bus.
  k.bus_adresse = std::string();
  k.verteilt = true;
  auto tk = tandrel::tk::TkLayer::starten("tandrelprobe");
  auto* app = new tandrel::TandrelClient(*tk, k);
  app->_einstellungen();
  app->einstellungen()._update_pruefen();
  auf_angebot_warten(*tk, *app, 300);
  tk.release()->hauptschleife();
  std::_Exit(0);
}
