#include "app/konfiguration.hpp"

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <system_error>

#include "build_config.hpp"
#include "history/verlauf_speicher.hpp"
#include "plugins/ressourcen_pfad.hpp"

namespace tandrel {
namespace {

std::filesystem::path home_ordner() {
#ifdef _WIN32
  // The wide form: the user's name, and with it the profile folder, may lie outside the
  // code page that the narrow environment is given in.
  if (const wchar_t* profil = _wgetenv(L"USERPROFILE"); profil && *profil) return profil;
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
