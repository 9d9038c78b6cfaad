// A second console's stores, as a process of its own: stores the keys
// {prefix}0 .. {prefix}{n-1} into the plug-in store of one home folder.
// Usage: tandrel_speicher_schreiber HOME PREFIX N. Exit code 1 at the first failed store.

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

#include "plugins/plugin_speicher.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "Aufruf: %s HOME PREFIX N\n", argv[0]);
    return 2;
  }
  const std::string prefix = argv[2];
  const int anzahl = std::stoi(argv[3]);
  for (int i = 0; i < anzahl; ++i) {
    try {
      tandrel::plugin_speichern(argv[1], prefix + std::to_string(i), std::to_string(i));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s%d: %s\n", prefix.c_str(), i, e.what());
      return 1;
    }
    // A console stores after a typing pause, never twice in a row without one; a
    // millisecond is enough for the other process to get its turn at the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return 0;
}
