// tandrel-demo-service: starts the demo service, says where it listens, and
// runs until SIGTERM or SIGINT.

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <variant>

#include "demo_dienst.hpp"
#include "dienst_datei.hpp"
#include "optionen.hpp"

int main(int argc, char** argv) {
  using namespace tandrel::demo;

  // The signals are taken by sigwait below; blocked before any thread starts,
  // they stay blocked in every thread, so none of them is interrupted.
  sigset_t ende;
  sigemptyset(&ende);
  sigaddset(&ende, SIGTERM);
  sigaddset(&ende, SIGINT);
  pthread_sigmask(SIG_BLOCK, &ende, nullptr);
  // A client that hangs up while an answer is written must not end the service.
  signal(SIGPIPE, SIG_IGN);

  auto gelesen = optionen_lesen(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto* fehler = std::get_if<std::string>(&gelesen)) {
    std::cerr << "tandrel-demo-service: " << *fehler << "\n" << VERWENDUNG;
    return 2;
  }
  const Konfiguration& konfiguration = std::get<Konfiguration>(gelesen);
  const long pid = static_cast<long>(getpid());

  try {
    DemoDienst dienst(konfiguration);
    if (!dienst_datei_schreiben(konfiguration.daten, dienst.port(), dienst.token(), dienst.zertifikate().ca_pem, pid)) {
      std::cerr << "tandrel-demo-service: " << dienst_datei_pfad(konfiguration.daten).string()
                << " ist nicht schreibbar\n";
      return 1;
    }
    std::cout << "Demo-Dienst: https://127.0.0.1:" << dienst.port() << "  Token: " << dienst.token() << std::endl;

    int signal_nummer = 0;
    while (sigwait(&ende, &signal_nummer) != 0) {
    }
    dienst.beenden();
  } catch (const std::exception& e) {
    std::cerr << "tandrel-demo-service: " << e.what() << "\n";
    dienst_datei_entfernen(konfiguration.daten, pid);
    return 1;
  }
  dienst_datei_entfernen(konfiguration.daten, pid);
  return 0;
}
