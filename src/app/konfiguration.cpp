#include "app/konfiguration.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "build_config.hpp"
#include "plugins/ressourcen_pfad.hpp"
#include "history/verlauf_speicher.hpp"

namespace tandrel {
namespace {

std::filesystem::path home_ordner() {
#ifdef _WIN32
  if (const char* profil = std::getenv("USERPROFILE")) return profil;
#else
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
#endif
  return std::filesystem::current_path();
}

}  // namespace

Konfiguration Konfiguration::aus_build() {
  Konfiguration k;
  k.api = build::API_URL;
  k.basis = build::BASIS_URL;
  k.ca_datei = build::CA_FILE;
  k.home = home_ordner();
  k.ressourcen = _ressourcen_pfad();
  k.verteilt = build::DISTRIBUTED;
  k.verlauf_datei = verlauf_pfad(k.home);
  return k;
}

}  // namespace tandrel
