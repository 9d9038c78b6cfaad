#include "plugins/json_tcl.hpp"

#include "text/utf8.hpp"

namespace tandrel {
namespace {

// Whether the members' names stay apart in Tcl's form: the reader has merged
// repeated names already, and only a broken one, which becomes U+FFFD, could
// meet another. Such an object stays a list of pairs, as it reads in Tcl.
bool namen_bleiben_verschieden(const JsonRoh& objekt) {
  for (const auto& glied : objekt.glieder) {
    if (!ist_gueltiges_utf8(glied.first)) return false;
  }
  return true;
}

void vorbereiten(TclVorlage& v, const JsonRoh& wert) {
  switch (wert.art) {
    case JsonRoh::Art::objekt:
      if (namen_bleiben_verschieden(wert)) {
        v.dict(wert.glieder.size());
      } else {
        v.liste(wert.glieder.size() * 2);
      }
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
