#include "plugins/json_tcl.hpp"

namespace tandrel {
namespace {

void vorbereiten(TclVorlage& v, const JsonRoh& wert) {
  switch (wert.art) {
    case JsonRoh::Art::objekt:
      v.liste(wert.glieder.size() * 2);
      for (const auto& [schluessel, glied] : wert.glieder) {
        v.blatt(schluessel);
        vorbereiten(v, glied);
      }
      return;
    case JsonRoh::Art::liste:
      v.liste(wert.elemente.size());
      for (const JsonRoh& element : wert.elemente) vorbereiten(v, element);
      return;
    case JsonRoh::Art::text:
    case JsonRoh::Art::zahl:
      v.blatt(wert.text);
      return;
    case JsonRoh::Art::wahr:
      v.blatt("true");
      return;
    case JsonRoh::Art::falsch:
      v.blatt("false");
      return;
    case JsonRoh::Art::null:
      v.blatt("");
      return;
  }
}

}  // namespace

TclVorlage tcl_vorlage(const JsonRoh& wert) {
  TclVorlage v;
  vorbereiten(v, wert);
  return v;
}

tk::Wort json_als_tcl(const TclVorlage& vorlage) { return tk::vorlage_als_wort(vorlage); }

tk::Wort json_als_tcl(const JsonRoh& wert) { return json_als_tcl(tcl_vorlage(wert)); }

}  // namespace tandrel
