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

// Up to so many members an object is a list of its pairs: it reads the same
// as a dict in every form, takes a third of a dict's memory, and the first
// `dict get` makes it a dict in place at the cost of a few members. Larger
// ones are dicts from the start, which `dict get` reads without converting.
constexpr std::size_t KLEINES_OBJEKT = 16;
// Values up to so many bytes (times, numbers, states) are shared like names.
constexpr std::size_t KURZER_WERT = 16;

// The vorlage's nodes and the bytes of its texts, so that both are made in
// their final size at once, not grown and copied on the way.
void abzaehlen(const JsonRoh& wert, std::size_t& knoten, std::size_t& bytes) {
  ++knoten;
  switch (wert.art) {
    case JsonRoh::Art::objekt:
      for (const auto& [schluessel, glied] : wert.glieder) {
        ++knoten;
        bytes += schluessel.size();
        abzaehlen(glied, knoten, bytes);
      }
      return;
    case JsonRoh::Art::liste:
      for (const JsonRoh& element : wert.elemente) abzaehlen(element, knoten, bytes);
      return;
    case JsonRoh::Art::text:
    case JsonRoh::Art::zahl:
      bytes += wert.text.size();
      return;
    default:
      bytes += 5;
      return;
  }
}

void vorbereiten(TclVorlage& v, tk::BlattTeiler& teiler, const JsonRoh& wert) {
  const auto kurz = [&](std::string_view text) {
    if (text.size() <= KURZER_WERT) {
      teiler.blatt(text);
    } else {
      v.blatt(text);
    }
  };
  switch (wert.art) {
    case JsonRoh::Art::objekt:
      if (wert.glieder.size() > KLEINES_OBJEKT && namen_bleiben_verschieden(wert)) {
        v.dict(wert.glieder.size());
      } else {
        v.liste(wert.glieder.size() * 2);
      }
      for (const auto& [schluessel, glied] : wert.glieder) {
        teiler.blatt(schluessel);
        vorbereiten(v, teiler, glied);
      }
      return;
    case JsonRoh::Art::liste:
      v.liste(wert.elemente.size());
      for (const JsonRoh& element : wert.elemente) vorbereiten(v, teiler, element);
      return;
    case JsonRoh::Art::text:
    case JsonRoh::Art::zahl:
      kurz(wert.text);
      return;
    case JsonRoh::Art::wahr:
      kurz("true");
      return;
    case JsonRoh::Art::falsch:
      kurz("false");
      return;
    case JsonRoh::Art::null:
      kurz("");
      return;
  }
}

}  // namespace

TclVorlage tcl_vorlage(const JsonRoh& wert) {
  TclVorlage v;
  std::size_t knoten = 0;
  std::size_t bytes = 0;
  abzaehlen(wert, knoten, bytes);
  v.knoten.reserve(knoten);
  // Shared texts take less, and beyond U+FFFF a character takes two bytes
  // more; the room not written to costs no memory.
  v.texte.reserve(bytes + bytes / 8);
  tk::BlattTeiler teiler(v);
  vorbereiten(v, teiler, wert);
  return v;
}

tk::Wort json_als_tcl(const TclVorlage& vorlage) { return tk::vorlage_als_wort(vorlage); }

tk::Wort json_als_tcl(const JsonRoh& wert) { return json_als_tcl(tcl_vorlage(wert)); }

}  // namespace tandrel
