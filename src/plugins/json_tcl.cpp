#include "plugins/json_tcl.hpp"

namespace tandrel {

tk::Wort json_als_tcl(const Json& wert) {
  switch (wert.type()) {
    case Json::value_t::object: {
      std::vector<tk::Wort> paare;
      paare.reserve(wert.size() * 2);
      for (const auto& member : wert.items()) {
        paare.emplace_back(member.key());
        paare.push_back(json_als_tcl(member.value()));
      }
      return tk::Wort::liste(paare);
    }
    case Json::value_t::array: {
      std::vector<tk::Wort> elemente;
      elemente.reserve(wert.size());
      for (const Json& element : wert) elemente.push_back(json_als_tcl(element));
      return tk::Wort::liste(elemente);
    }
    case Json::value_t::string:
      return tk::Wort(wert.get_ref<const std::string&>());
    case Json::value_t::boolean:
      return tk::Wort(wert.get<bool>() ? "true" : "false");
    case Json::value_t::null:
      return tk::Wort("");
    default:
      return tk::Wort(json_schreiben(wert));
  }
}

}  // namespace tandrel
