#include "stoerungen.hpp"

namespace tandrel::demo {

std::string utf8_brechen(std::string json) {
  // The writer escapes every quote inside a text, so ": \"" only ever opens a value.
  std::size_t stelle = json.find(": \"");
  if (stelle != std::string::npos) {
    stelle += 3;
  } else {
    stelle = json.find('"');
    stelle = stelle == std::string::npos ? 0 : stelle + 1;
  }
  json.insert(stelle, KAPUTTES_UTF8);
  return json;
}

}  // namespace tandrel::demo
