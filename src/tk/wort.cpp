/*
 * Keeps one counted reference to a Tcl object per Wort. The constructors for text and numbers make
 * a new object and delegate to the private one, which counts the reference; copies share the
 * object, and the destructor gives the reference back.
 */
#include "tk/wort.hpp"

#include <tcl.h>

#include "tk/tcl_text.hpp"

namespace tandrel::tk {

Wort::Wort(Tcl_Obj* obj) : obj_(obj) { Tcl_IncrRefCount(obj_); }
Wort::Wort(const char* text) : Wort(nach_tcl(text)) {}
Wort::Wort(std::string_view text) : Wort(nach_tcl(text)) {}
Wort::Wort(const std::string& text) : Wort(nach_tcl(text)) {}
Wort::Wort(int zahl) : Wort(Tcl_NewIntObj(zahl)) {}
Wort::Wort(long zahl) : Wort(Tcl_NewLongObj(zahl)) {}
Wort::Wort(unsigned long zahl) : Wort(Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(zahl))) {}
Wort::Wort(long long zahl) : Wort(Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(zahl))) {}
Wort::Wort(double zahl) : Wort(Tcl_NewDoubleObj(zahl)) {}

Wort Wort::liste(std::initializer_list<Wort> woerter) { return liste(Woerter(woerter)); }

Wort Wort::liste(const std::vector<Wort>& woerter) {
  Tcl_Obj* l = Tcl_NewListObj(0, nullptr);
  // The list counts its own reference to each element.
  for (const Wort& w : woerter) Tcl_ListObjAppendElement(nullptr, l, w.obj());
  return Wort(l);
}

Wort::Wort(const Wort& anderes) : obj_(anderes.obj_) { Tcl_IncrRefCount(obj_); }

Wort& Wort::operator=(const Wort& anderes) {
  // Counted up before the old object is released, so assigning a word to itself cannot free it.
  Tcl_IncrRefCount(anderes.obj_);
  Tcl_DecrRefCount(obj_);
  obj_ = anderes.obj_;
  return *this;
}

Wort::~Wort() { Tcl_DecrRefCount(obj_); }

}  // namespace tandrel::tk
