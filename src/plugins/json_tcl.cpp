#include "plugins/json_tcl.hpp"

namespace tandrel {

tk::Wort json_als_tcl(const JsonRoh& wert) {
  switch (wert.art) {
    case JsonRoh::Art::objekt: {
      std::vector<tk::Wort> paare;
      paare.reserve(wert.glieder.size() * 2);
      for (const auto& [schluessel, glied] : wert.glieder) {
        paare.emplace_back(schluessel);
        paare.push_back(json_als_tcl(glied));
      }
      return tk::Wort::liste(paare);
    }
    case JsonRoh::Art::liste: {
      std::vector<tk::Wort> elemente;
      elemente.reserve(wert.elemente.size());
      for (const JsonRoh& element : wert.elemente) elemente.push_back(json_als_tcl(element));
      return tk::Wort::liste(elemente);
    }
    case JsonRoh::Art::text:
    case JsonRoh::Art::zahl:
      return tk::Wort(wert.text);
    case JsonRoh::Art::wahr:
      return tk::Wort("true");
    case JsonRoh::Art::falsch:
      return tk::Wort("false");
    case JsonRoh::Art::null:
      break;
  }
  return tk::Wort("");
}

}  // namespace tandrel
