// The entry: the root window, the application object, the event loop.

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/tandrel_client.hpp"

int main() {
  try {
    auto tk = tandrel::tk::TkLayer::starten();
    // Never destroyed: background threads may still be inside a network call
    // when the event loop returns, and the process ends without waiting.
    auto* app = new tandrel::TandrelClient(*tk, tandrel::Konfiguration::aus_build());
    app->schliessen_verbinden();
    tk.release()->hauptschleife();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "TandrelClient: %s\n", e.what());
    std::fflush(stderr);
    std::_Exit(1);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(0);
}
