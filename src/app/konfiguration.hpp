#pragma once
// Everything the console is told at construction: the build-time addresses and
// the folders it works in. The program fills it from its build settings; tests
// hand in their own (a temporary home folder, a loopback server).

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "history/verlauf_schreiber.hpp"
#include "notify/desktop_meldung.hpp"
#include "service/uebertragung.hpp"
#include "settings/browser.hpp"
#include "settings/neustart.hpp"

namespace tandrel {

struct Konfiguration {
  std::string api;                   // the service's base address, ends in /tandrel-api
  std::string basis;                 // the download base address, ends in /tandrel
  std::string ca_datei;              // extra trusted root certificate (PEM), may be empty
  std::filesystem::path home;        // the user's home folder: token file, plug-in store
  std::filesystem::path ressourcen;  // the folder that holds module/
  bool verteilt = false;             // runs as the distributed executable: may update itself
  std::filesystem::path exe;         // the executable an update replaces; empty: the running one
  // Starts the restart script after a verified download; empty: the platform's own.
  std::function<void(const NeustartDateien&)> neustart;
  // Opens a provider's sign-up address; empty: the platform's browser.
  BrowserStarter browser;
  // The poller's pause between passes and the period of the refresh tick.
  // Only tests shorten them (a soak of thousands of passes); no option and no
  // environment variable reaches them.
  std::chrono::milliseconds poll_pause{3000};
  std::chrono::milliseconds refresh_takt{2500};
  // How long one turn of the event loop may spend on a tick's view updates
  // before the rest waits for the next turn (tests set 0 to see the split).
  std::chrono::milliseconds tick_anteil{6};
  // Sees every transfer of the service link before it is sent, on the thread
  // that sends it; only tests set it (to check and shorten the bounds). It is
  // in place before the poller starts.
  std::function<void(TransferAuftrag&)> transfer_beobachter;

  // The session bus for desktop notifications: the user's own by default;
  // tests give none ("") or a private one, so they never reach a desktop.
  BusAdresse bus_adresse;
  // How long a notification may take to connect and be accepted; only tests
  // shorten it (a server that never answers).
  std::chrono::milliseconds meldung_frist{DESKTOP_MELDUNG_FRIST};
  // The run history's database; an empty path keeps no history (tests that
  // want one give a file in their own folder).
  std::filesystem::path verlauf_datei;
  // How long the history's writer may go on once the window has closed. Only
  // the test program lengthens it, so that its check of a large run waits for
  // the write and not for a time a sanitizer build may overrun.
  std::chrono::milliseconds verlauf_schlussfrist = VERLAUF_SCHLUSSFRIST;
  // The program's own configuration: build settings, the real home folder and
  // the folder of the running executable.
  static Konfiguration aus_build();
};

}  // namespace tandrel
