#include "plugins/json_tcl.hpp"

#include "tk/tcl_text.hpp"

namespace tandrel {
namespace {

void blatt(TclVorlage& v, std::string_view text) {
  TclVorlage::Knoten k;
  k.anfang = static_cast<std::uint32_t>(v.texte.size());
  tk::tcl_form_anhaengen(v.texte, text);
  k.laenge = static_cast<std::uint32_t>(v.texte.size() - k.anfang);
  v.knoten.push_back(k);
}

void liste(TclVorlage& v, std::size_t kinder) {
  TclVorlage::Knoten k;
  k.kinder = static_cast<std::int32_t>(kinder);
  v.knoten.push_back(k);
}

void vorbereiten(TclVorlage& v, const JsonRoh& wert) {
  switch (wert.art) {
    case JsonRoh::Art::objekt:
      liste(v, wert.glieder.size() * 2);
      for (const auto& [schluessel, glied] : wert.glieder) {
        blatt(v, schluessel);
        vorbereiten(v, glied);
      }
      return;
    case JsonRoh::Art::liste:
      liste(v, wert.elemente.size());
      for (const JsonRoh& element : wert.elemente) vorbereiten(v, element);
      return;
    case JsonRoh::Art::text:
    case JsonRoh::Art::zahl:
      blatt(v, wert.text);
      return;
    case JsonRoh::Art::wahr:
      blatt(v, "true");
      return;
    case JsonRoh::Art::falsch:
      blatt(v, "false");
      return;
    case JsonRoh::Art::null:
      blatt(v, "");
      return;
  }
}

// The node at stelle and all below it; stelle moves past them. The elements
// of the open lists wait in puffer, each list's behind its parent's.
Tcl_Obj* bauen(const TclVorlage& v, std::size_t& stelle, std::vector<Tcl_Obj*>& puffer) {
  const TclVorlage::Knoten& k = v.knoten[stelle++];
  if (k.kinder < 0) return tk::nach_tcl_aus_tcl_form(std::string_view(v.texte).substr(k.anfang, k.laenge));
  const std::size_t basis = puffer.size();
  for (std::int32_t i = 0; i < k.kinder; ++i) {
    Tcl_Obj* element = bauen(v, stelle, puffer);
    puffer.push_back(element);
  }
  Tcl_Obj* l = Tcl_NewListObj(k.kinder, puffer.data() + basis);
  puffer.resize(basis);
  return l;
}

}  // namespace

TclVorlage tcl_vorlage(const JsonRoh& wert) {
  TclVorlage v;
  vorbereiten(v, wert);
  return v;
}

tk::Wort json_als_tcl(const TclVorlage& vorlage) {
  if (vorlage.knoten.empty()) return tk::Wort("");
  std::size_t stelle = 0;
  std::vector<Tcl_Obj*> puffer;
  return tk::Wort::von_obj(bauen(vorlage, stelle, puffer));
}

tk::Wort json_als_tcl(const JsonRoh& wert) { return json_als_tcl(tcl_vorlage(wert)); }

}  // namespace tandrel
