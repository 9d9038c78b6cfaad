#include "text/umgebung.hpp"

#include <cstdlib>
namespace tandrel {

std::optional<std::string> umgebung_lesen(const std::string& name) {
  if (const char* wert = std::getenv(name.c_str())) return std::string(wert);
  return std::nullopt;
}

}  // namespace tandrel
