// The whole program, pointed at a test server: api basis ca-file home.

#include <cstdio>

#include "app/programm.hpp"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "Aufruf: %s API BASIS CA-DATEI HOME\n", argv[0]);
    return 2;
  }
  tandrel::Konfiguration k;
  k.api = argv[1];
  k.basis = argv[2];
  k.ca_datei = argv[3];
  k.home = argv[4];
  k.ressourcen = argv[4];
  // A class of its own keeps its window apart from the real program's.
  tandrel::programm_laufen(k, "tandrelprobe");
}
