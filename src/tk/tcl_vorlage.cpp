#include "tk/tcl_vorlage.hpp"

#include <tcl.h>

#include "tk/tcl_text.hpp"

namespace tandrel::tk {
namespace {

// The node at stelle and all below it; stelle moves past them. The elements
// of the open lists wait in puffer, each list's behind its parent's.
Tcl_Obj* vorlage_bauen(const TclVorlage& v, std::size_t& stelle, std::vector<Tcl_Obj*>& puffer) {
  const TclVorlage::Knoten& k = v.knoten[stelle++];
  if (k.kinder < 0) return nach_tcl_aus_tcl_form(std::string_view(v.texte).substr(k.anfang, k.laenge));
  const std::size_t basis = puffer.size();
  for (std::int32_t i = 0; i < k.kinder; ++i) {
    Tcl_Obj* element = vorlage_bauen(v, stelle, puffer);
    puffer.push_back(element);
  }
  Tcl_Obj* l = Tcl_NewListObj(k.kinder, puffer.data() + basis);
  puffer.resize(basis);
  return l;
}

}  // namespace

void TclVorlage::blatt(std::string_view text) {
  Knoten k;
  k.anfang = static_cast<std::uint32_t>(texte.size());
  tcl_form_anhaengen(texte, text);
  k.laenge = static_cast<std::uint32_t>(texte.size() - k.anfang);
  knoten.push_back(k);
}

void TclVorlage::liste(std::size_t kinder) {
  Knoten k;
  k.kinder = static_cast<std::int32_t>(kinder);
  knoten.push_back(k);
}

Wort vorlage_als_wort(const TclVorlage& vorlage) {
  if (vorlage.knoten.empty()) return Wort("");
  std::size_t stelle = 0;
  std::vector<Tcl_Obj*> puffer;
  return Wort::von_obj(vorlage_bauen(vorlage, stelle, puffer));
}

}  // namespace tandrel::tk
