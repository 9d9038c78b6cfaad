// The whole program, pointed at a test server: api basis ca-file home.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/programm.hpp"

namespace {

// The program ends through _Exit, so C exit handlers never run; this one
// leaves a file in the home folder that tells a test when they did.
std::string exit_handler_datei;

void exit_handler_vermerken() {
  if (std::FILE* f = std::fopen(exit_handler_datei.c_str(), "w")) std::fclose(f);
}

}  // namespace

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
  exit_handler_datei = std::string(argv[4]) + "/exit_handler_lief";
  std::atexit(exit_handler_vermerken);
  // A class of its own keeps its window apart from the real program's.
  tandrel::programm_laufen(k, "tandrelprobe");
}
