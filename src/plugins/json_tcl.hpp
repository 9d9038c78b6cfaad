#pragma once
// How JSON values reach plug-in scripts: as plain Tcl values read by member
// name, with `dict get` for objects and `lindex` for lists.

#include "service/json_text.hpp"
#include "tk/wort.hpp"

namespace tandrel {

// object → dict (members in order), list → list, text → the text, number →
// its JSON text, true/false → "true"/"false" (Tcl booleans), null → "".
// Recursive; the reader bounds the depth of every outside document.
tk::Wort json_als_tcl(const Json& wert);

}  // namespace tandrel
