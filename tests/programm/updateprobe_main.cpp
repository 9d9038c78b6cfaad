// The distributed program pointed at a test server, which checks for an
// update and loads it as soon as it starts: api basis ca-file home.
// The self-update then runs for real: restart script, swap, new start.

#include <cstdio>
#include <cstdlib>

#include "app/konfiguration.hpp"
#include "app/programm.hpp"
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
  tandrel::Konfiguration k = *tandrel::gesteuerte_konfiguration(argc, argv);
  k.verteilt = true;
  // A window class of its own: the process tests close the test program's
  // window by its class, and may run at the same time.
  tandrel::programm_laufen(std::move(k), "tandrelupdateprobe", [](tandrel::TandrelClient& app) {
    app._einstellungen();
    app.einstellungen()._update_pruefen();
    auf_angebot_warten(app.tk(), app, 300);
  });
}
