#include "tk/inscope.hpp"

#include <cstring>
#include <optional>

namespace tandrel::tk {
namespace {

// Deeper nesting is left to Tcl: still right, only slower.
constexpr int INSCOPE_TIEFE = 8;

// The words of a script whose text is the canonical form of the list of
// them: Tcl guarantees that such a text, evaluated, runs exactly those words
// as one command. Any other text (a second command, a substitution, a
// comment, white space of its own) gives nothing.
std::optional<Woerter> kanonische_woerter(Tcl_Obj* skript) {
  int anzahl = 0;
  Tcl_Obj** elemente = nullptr;
  if (Tcl_ListObjGetElements(nullptr, skript, &anzahl, &elemente) != TCL_OK) return std::nullopt;
  Woerter woerter;
  woerter.reserve(static_cast<std::size_t>(anzahl));
  for (int i = 0; i < anzahl; ++i) woerter.push_back(Wort::von_obj(elemente[i]));
  const Wort kanonisch = Wort::liste(woerter);
  int laenge = 0;
  int kanonisch_laenge = 0;
  const char* text = Tcl_GetStringFromObj(skript, &laenge);
  const char* kanonisch_text = Tcl_GetStringFromObj(kanonisch.obj(), &kanonisch_laenge);
  if (laenge != kanonisch_laenge || std::memcmp(text, kanonisch_text, static_cast<std::size_t>(laenge)) != 0) {
    return std::nullopt;
  }
  return woerter;
}

// Whether name, looked up as Tcl would run it from namespace ns (global:
// nullptr with TCL_GLOBAL_ONLY), is Tcl's namespace command.
bool ist_namespace(Tcl_Interp* interp, Tcl_Command namespace_befehl, const Wort& name, Tcl_Namespace* ns) {
  Tcl_Command befehl = Tcl_FindCommand(interp, Tcl_GetString(name.obj()), ns, ns ? 0 : TCL_GLOBAL_ONLY);
  return befehl != nullptr && befehl == namespace_befehl && Tcl_IsEnsemble(befehl);
}

Woerter umschreiben(Tcl_Interp* interp, Tcl_Command namespace_befehl, const Woerter& woerter, Tcl_Namespace* ns,
                    int tiefe) {
  if (tiefe >= INSCOPE_TIEFE || woerter.size() < 4 || std::strcmp(Tcl_GetString(woerter[1].obj()), "inscope") != 0 ||
      !ist_namespace(interp, namespace_befehl, woerter[0], ns)) {
    return woerter;
  }
  std::optional<Woerter> innen = kanonische_woerter(woerter[3].obj());
  if (!innen) return woerter;
  // The words that `namespace inscope` appends to the script, as elements of a list.
  innen->insert(innen->end(), woerter.begin() + 4, woerter.end());
  // A namespace that cannot be found makes Tcl's inscope fail as before;
  // only the calls nested inside it stay as they are.
  const char* name = Tcl_GetString(woerter[2].obj());
  if (Tcl_Namespace* ziel = Tcl_FindNamespace(interp, name, ns ? ns : Tcl_GetGlobalNamespace(interp), 0)) {
    *innen = umschreiben(interp, namespace_befehl, *innen, ziel, tiefe + 1);
  }
  return {woerter[0], woerter[1], woerter[2], Wort::liste(*innen)};
}

}  // namespace

Woerter inscope_als_liste(Tcl_Interp* interp, Tcl_Command namespace_befehl, const Woerter& woerter) {
  return umschreiben(interp, namespace_befehl, woerter, nullptr, 0);
}

}  // namespace tandrel::tk
