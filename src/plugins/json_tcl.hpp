#pragma once
// How JSON values reach plug-in scripts: as plain Tcl values read by member
// name, with `dict get` for objects and `lindex` for lists.

#include <cstdint>
#include <string>
#include <vector>

#include "json/json_text.hpp"
#include "tk/tcl_vorlage.hpp"
#include "tk/wort.hpp"

namespace tandrel {

// A JSON value prepared for Tcl without Tcl, so on any thread.
using tk::TclVorlage;

// object → dict (members in order; a small one as the list of its pairs,
// which reads the same and becomes a dict in place on the first `dict get`),
// list → list, text → the text, number →
// its JSON text as the sender wrote it, true/false → "true"/"false" (Tcl
// booleans), null → "". Equal names and short values are one shared Tcl
// object. Recursive; the reader bounds the depth of every outside document.
TclVorlage tcl_vorlage(const JsonRoh& wert);

// The Tcl value of a prepared vorlage; UI thread only.
tk::Wort json_als_tcl(const TclVorlage& vorlage);
tk::Wort json_als_tcl(const JsonRoh& wert);

}  // namespace tandrel
