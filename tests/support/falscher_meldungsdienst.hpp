#pragma once
// A desktop notification service for tests, on a private bus: its own
// dbus-daemon in a temporary folder (never the user's session bus) and, on
// it, a service that owns org.freedesktop.Notifications and records what it
// is sent.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_home.hpp"

namespace tandrel::test {

struct EmpfangeneMeldung {
  std::string programm;
  std::string symbol;
  std::string titel;
  std::string text;
  int dringlichkeit = -1;  // the "urgency" hint, -1 without one
  std::string desktop_eintrag;
};

class FalscherMeldungsdienst {
 public:
  // schweigen answers nothing; notify_schweigen answers GetCapabilities only,
  // faehigkeiten_schweigen Notify only; abwesend owns no name on the bus.
  enum class Verhalten { antworten, schweigen, notify_schweigen, faehigkeiten_schweigen, abwesend };
  struct Optionen {
    Verhalten verhalten = Verhalten::antworten;
    std::vector<std::string> faehigkeiten{"body"};
  };

  // Throws std::runtime_error when the bus or the service does not come up.
  FalscherMeldungsdienst();
  explicit FalscherMeldungsdienst(Optionen optionen);
  ~FalscherMeldungsdienst();
  FalscherMeldungsdienst(const FalscherMeldungsdienst&) = delete;
  FalscherMeldungsdienst& operator=(const FalscherMeldungsdienst&) = delete;

  // The private bus's D-Bus address.
  const std::string& adresse() const { return adresse_; }

  std::vector<EmpfangeneMeldung> meldungen() const;
  // How often GetCapabilities was asked.
  std::size_t faehigkeiten_anfragen() const;
  // Waits until at least anzahl notifications arrived; false after the wait.
  bool warte_auf(std::size_t anzahl, std::chrono::milliseconds wartezeit = std::chrono::seconds(10)) const;

  struct Innen;  // the service's GLib side

 private:
  void bus_starten();

  TempHome ordner_;
  int daemon_pid_ = -1;
  std::string adresse_;
  std::unique_ptr<Innen> innen_;
  std::thread schleife_;
};

}  // namespace tandrel::test
