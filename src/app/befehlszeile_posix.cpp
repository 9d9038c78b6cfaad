#include "app/befehlszeile.hpp"

namespace tandrel {

std::vector<std::string> befehlszeile_woerter(int argc, char** argv) {
  if (argc < 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace tandrel
