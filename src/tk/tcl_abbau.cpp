/*
 * Frees nested Tcl lists and dicts piece by piece, with a stack of its own in place of Tcl's
 * recursive free. hinzu puts a value on the stack; weiter works on the top one, moving one element
 * or one pair out of its container per step until the container is empty and can go. The stack
 * keeps the place between calls, so the caller can spread the work over many small budgets.
 */
#include "tk/tcl_abbau.hpp"

#include <tcl.h>

namespace tandrel::tk {
namespace {

// Tcl's list and dict types, as its own constructors set them.
const Tcl_ObjType* abbau_typ(bool dict) {
  // Found once, at the first call. The list needs an element, since Tcl_NewListObj without any
  // gives a plain empty object that has no list type.
  static const Tcl_ObjType* const typen[2] = {[] {
                                                Tcl_Obj* element = Tcl_NewObj();
                                                Tcl_Obj* l = Tcl_NewListObj(1, &element);
                                                const Tcl_ObjType* t = l->typePtr;
                                                Tcl_DecrRefCount(l);
                                                return t;
                                              }(),
                                              [] {
                                                Tcl_Obj* d = Tcl_NewDictObj();
                                                const Tcl_ObjType* t = d->typePtr;
                                                Tcl_DecrRefCount(d);
                                                return t;
                                              }()};
  return typen[dict ? 1 : 0];
}

}  // namespace

TclAbbau::~TclAbbau() {
  for (Tcl_Obj* obj : stapel_) Tcl_DecrRefCount(obj);
}

void TclAbbau::hinzu(const Wort& wert) {
  Tcl_Obj* obj = wert.obj();
  Tcl_IncrRefCount(obj);
  stapel_.push_back(obj);
}

// A list of two strings held only here takes five steps: move the last, free it, move the first,
// free it, free the empty list.
bool TclAbbau::weiter(std::size_t& schritte) {
  for (; schritte > 0 && !stapel_.empty(); --schritte) {
    Tcl_Obj* obj = stapel_.back();
    // Held elsewhere too: the others decide when it goes. Taking it apart is
    // allowed only while no one else can see it.
    if (obj->refCount > 1 || (obj->typePtr != abbau_typ(false) && obj->typePtr != abbau_typ(true))) {
      stapel_.pop_back();
      Tcl_DecrRefCount(obj);
      continue;
    }
    if (obj->typePtr == abbau_typ(false)) {
      int anzahl = 0;
      Tcl_Obj** elemente = nullptr;
      Tcl_ListObjGetElements(nullptr, obj, &anzahl, &elemente);
      if (anzahl == 0) {
        stapel_.pop_back();
        Tcl_DecrRefCount(obj);
        continue;
      }
      // From the end, which moves no other element.
      Tcl_Obj* letztes = elemente[anzahl - 1];
      // Our reference must come before the removal: the list may be the last holder, and removing
      // the element would then free it whole, with everything nested in it.
      Tcl_IncrRefCount(letztes);
      Tcl_ListObjReplace(nullptr, obj, anzahl - 1, 1, 0, nullptr);
      stapel_.push_back(letztes);
      continue;
    }
    Tcl_DictSearch suche;
    Tcl_Obj* schluessel = nullptr;
    Tcl_Obj* wert = nullptr;
    int ende = 0;
    Tcl_DictObjFirst(nullptr, obj, &suche, &schluessel, &wert, &ende);
    if (ende) {
      Tcl_DictObjDone(&suche);
      stapel_.pop_back();
      Tcl_DecrRefCount(obj);
      continue;
    }
    // Both references are taken before the pair leaves the dict, for the same reason as with list
    // elements; the key is also still needed for the removal itself.
    Tcl_IncrRefCount(schluessel);
    Tcl_IncrRefCount(wert);
    Tcl_DictObjDone(&suche);
    Tcl_DictObjRemove(nullptr, obj, schluessel);
    // The value goes first, then its key.
    stapel_.push_back(schluessel);
    stapel_.push_back(wert);
  }
  return stapel_.empty();
}

}  // namespace tandrel::tk
