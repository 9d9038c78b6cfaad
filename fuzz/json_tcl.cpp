// What a plug-in gets from a JSON answer: the raw reader, its writer, and the
// Tcl value built from it, read back through Tcl's own list parser. Tcl runs
// without an interpreter and without Tk: building and parsing values needs
// neither.

#include <tcl.h>

#include "hilfen.hpp"
#include "plugins/json_tcl.hpp"
#include "plugins/plugin_kontext.hpp"
#include "tk/tcl_text.hpp"

using namespace tandrel;

namespace {

// The Tcl value holds the JSON value: an object as a dict of its members in
// order, a list as a list, a leaf as its text. Each list is parsed from its
// text again, as a script that reads it with `dict get` or `lindex` would.
void vergleichen(Tcl_Obj* obj, const JsonRoh& wert) {
  const auto blatt = [&](std::string_view text) { FUZZ_PRUEFEN(tk::von_tcl(obj) == text); };
  switch (wert.art) {
    case JsonRoh::Art::text:
    case JsonRoh::Art::zahl:
      return blatt(wert.text);
    case JsonRoh::Art::wahr:
      return blatt("true");
    case JsonRoh::Art::falsch:
      return blatt("false");
    case JsonRoh::Art::null:
      return blatt("");
    case JsonRoh::Art::objekt:
    case JsonRoh::Art::liste:
      break;
  }
  int laenge = 0;
  const char* text = Tcl_GetStringFromObj(obj, &laenge);
  Tcl_Obj* neu = Tcl_NewStringObj(text, laenge);
  Tcl_IncrRefCount(neu);
  int anzahl = 0;
  Tcl_Obj** elemente = nullptr;
  FUZZ_PRUEFEN(Tcl_ListObjGetElements(nullptr, neu, &anzahl, &elemente) == TCL_OK);
  if (wert.art == JsonRoh::Art::liste) {
    FUZZ_PRUEFEN(static_cast<std::size_t>(anzahl) == wert.elemente.size());
    for (int i = 0; i < anzahl; ++i) vergleichen(elemente[i], wert.elemente[i]);
  } else {
    FUZZ_PRUEFEN(static_cast<std::size_t>(anzahl) == 2 * wert.glieder.size());
    for (int i = 0; i < anzahl; i += 2) {
      FUZZ_PRUEFEN(tk::von_tcl(elemente[i]) == wert.glieder[i / 2].first);
      vergleichen(elemente[i + 1], wert.glieder[i / 2].second);
    }
  }
  Tcl_DecrRefCount(neu);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  Tcl_FindExecutable((*argv)[0]);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  const std::string_view bytes = fuzz::bytes_von(daten, groesse);
  const JsonRohErgebnis gelesen = json_lesen_roh(bytes, PLUGIN_MAX_WERTE);
  // The raw reader admits exactly what the reader of the other documents admits.
  FUZZ_PRUEFEN(gelesen.wert.has_value() == json_lesen(bytes).has_value());
  if (!gelesen.wert) {
    fuzz::meldung_pruefen(gelesen.meldung);
    return 0;
  }
  // Written and read again, the value and its text stay the same.
  const std::string text = json_schreiben(*gelesen.wert);
  fuzz::text_pruefen(text);
  const JsonRohErgebnis wieder = json_lesen_roh(text, PLUGIN_MAX_WERTE);
  FUZZ_PRUEFEN(wieder.wert && json_schreiben(*wieder.wert) == text);

  const TclVorlage vorlage = tcl_vorlage(*gelesen.wert);
  const tk::Wort wort = json_als_tcl(vorlage);
  vergleichen(wort.obj(), *gelesen.wert);
  return 0;
}
