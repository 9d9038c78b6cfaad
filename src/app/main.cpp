// The entry: the command line and the environment decide, before any window
// exists, whether the console runs and with which addresses.

#include <cstdio>

#include "app/optionen.hpp"
#include "app/programm.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> argumente(argv + (argc > 0 ? 1 : 0), argv + argc);
  tandrel::StartEntscheidung start =
      tandrel::optionen_lesen(argumente, tandrel::umgebung_des_prozesses, tandrel::Konfiguration::aus_build());
  if (!start.konfiguration) {
    std::fputs(start.text.c_str(), start.code == 0 ? stdout : stderr);
    return start.code;
  }
  tandrel::programm_laufen(std::move(*start.konfiguration));
}
