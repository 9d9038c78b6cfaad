#pragma once
// The command line and the environment at start: the service addresses and the
// extra root certificate can be given at run time, the option before the
// environment variable before the build setting. Everything here runs before
// Tk starts and needs no display, so a wrong call never opens a window.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/adresse_pruefung.hpp"
#include "app/konfiguration.hpp"

namespace tandrel {

// What main does: run the console with `konfiguration`, or print `text` (to
// standard output for exit code 0, else to standard error) and end with `code`.
struct StartEntscheidung {
  std::optional<Konfiguration> konfiguration;
  int code = 0;
  std::string text;
};

// Looks up an environment variable; no value when it is not set.
using UmgebungLesen = std::function<std::optional<std::string>(const std::string& name)>;

// The process's own environment.
std::optional<std::string> umgebung_des_prozesses(const std::string& name);

// argumente: the words after the program's name. standard: the build-time
// configuration, whose api, basis and ca_datei are the defaults.
StartEntscheidung optionen_lesen(const std::vector<std::string>& argumente, const UmgebungLesen& umgebung,
                                 Konfiguration standard);

// Why an extra root certificate file cannot serve; empty when OpenSSL reads at
// least one certificate from it, as the connections then trust (see
// pem_zertifikate_lesen: a broken block does not hide the ones after it).
std::string ca_datei_fehler(const std::string& pfad);

}  // namespace tandrel
