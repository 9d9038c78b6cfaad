// One download through the console's own service link, built for Linux and for
// Windows from this one source, so that tests/windows/tls_test.sh can ask both
// builds the same question: ADRESSE [CA-DATEI]. The address and the file pass
// the console's own start check, then the distributed executable is fetched
// from ADRESSE as the update does it. Prints "ok" or the console's German text
// on one line and ends with 0; a wrong call ends with 2.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/konfiguration.hpp"
#include "app/optionen.hpp"
#include "service/dienst.hpp"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "Aufruf: %s ADRESSE [CA-DATEI]\n", argc > 0 ? argv[0] : "tandrel_tls_probe");
    return 2;
  }
  std::vector<std::string> argumente{"--api", argv[1], "--basis", argv[1]};
  if (argc == 3) {
    argumente.emplace_back("--ca-datei");
    argumente.emplace_back(argv[2]);
  }
  // No environment and no build settings: only what the caller gives counts.
  const tandrel::UmgebungLesen keine_umgebung = [](const std::string&) { return std::optional<std::string>(); };
  tandrel::StartEntscheidung start = tandrel::optionen_lesen(argumente, keine_umgebung, tandrel::Konfiguration{});
  std::string antwort;
  if (!start.konfiguration) {
    antwort = start.text.substr(0, start.text.find('\n'));
  } else {
    const tandrel::Konfiguration& k = *start.konfiguration;
    const tandrel::Dienst dienst(k.api, k.basis, k.ca_datei);
    const tandrel::Ergebnis ergebnis = dienst.download();
    antwort = ergebnis.ok() ? "ok" : ergebnis.meldung;
  }
  std::printf("%s\n", antwort.c_str());
  std::fflush(stdout);
  // As the console itself ends: OpenSSL's clean-up is not waited for.
  std::_Exit(0);
}
