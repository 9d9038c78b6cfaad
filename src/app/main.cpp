// The entry: the command line and the environment decide, before any window
// exists, whether the console runs and with which addresses. A plain main
// serves the console and the GUI subsystem alike (MinGW's start code calls it
// for both); the wide command line comes from befehlszeile_woerter.

#include "app/befehlszeile.hpp"
#include "app/optionen.hpp"
#include "app/programm.hpp"
#include "tk/start_ausgabe.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> argumente = tandrel::befehlszeile_woerter(argc, argv);
  tandrel::StartEntscheidung start =
      tandrel::optionen_lesen(argumente, tandrel::umgebung_des_prozesses, tandrel::Konfiguration::aus_build());
  if (!start.konfiguration) {
    tandrel::start_ausgabe(start.text, start.code != 0);
    return start.code;
  }
  tandrel::programm_laufen(std::move(*start.konfiguration));
}
