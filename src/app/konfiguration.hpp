#pragma once
// Everything the console is told at construction: the build-time addresses and
// the folders it works in. The program fills it from its build settings; tests
// hand in their own (a temporary home folder, a loopback server).

#include <filesystem>
#include <string>


namespace tandrel {

struct Konfiguration {
  std::string api;                   // the service's base address, ends in /tandrel-api
  std::string basis;                 // the download base address, ends in /tandrel
  std::string ca_datei;              // extra trusted root certificate (PEM), may be empty
  std::filesystem::path home;        // the user's home folder: token file, plug-in store
  std::filesystem::path ressourcen;  // the folder that holds module/

  // The program's own configuration: build settings, the real home folder and
  // the folder of the running executable.
  static Konfiguration aus_build();
};

}  // namespace tandrel
